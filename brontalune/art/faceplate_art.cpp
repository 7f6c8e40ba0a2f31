/*
 * Paints the faceplate artwork onto a Canvas in the faceplate's logical 1120 x 570 coordinates,
 * taking the places of windows, keys, labels and page regions from the plate layout tables.
 * draw_faceplate lays the background, then the header, the static plates and their controls, then
 * page 0 of the effects and oscillator groups on top. The page functions paint a full-size image
 * instead: only_region fills it with BG_BOTTOM, saves the cairo state and clips to the group's
 * region, the page drawing runs inside that clip, and the caller then restores the state. Helpers
 * paint in call order, so later parts cover earlier ones.
 */
#include "brontalune/art/faceplate_art.h"

#include <cmath>
#include <iterator>
#include <string>

#include "brontalune/art/palette.h"
#include "brontalune/art/plate.h"

namespace brontalune::art {

namespace {

namespace pal = palette;

// The logical size of every faceplate picture; the background and region fills cover exactly this
// area.
constexpr double kWidth = 1120, kHeight = 570;

// Print sizes (logical pixels).
constexpr double kTitleSize = 9.5, kTitleTracking = 1.6;
constexpr double kLabelSize = 8.0, kLabelTracking = 0.6;
constexpr double kBelowGap = 11;  // from a control's bottom edge to its label's baseline
// Cap height as a share of the font size, used for baselines that centre capitals on a point.
constexpr double kCapHeight = 0.70;

struct Panel {
  Box box;
  std::string_view title;
};

// These plates are drawn on the whole faceplate; an empty title draws the plate with no title and
// no hairline.
constexpr Panel kStaticPanels[] = {
    {{10, 54, 758, 286}, ""},  // the curve strip and editor
    {{10, 348, 182, 106}, "AMP"},
    {{198, 348, 72, 106}, "VELOCITY"},
    {{276, 348, 246, 106}, "MOD ENV"},
    {{528, 348, 374, 106}, "LFO 1"},
    {{10, 462, 204, 100}, "LFO 2"},
    {{220, 462, 224, 100}, "VOICE"},
    {{910, 348, 200, 214}, "OUTPUT"},
};
// The effects and oscillator plates are drawn per page instead, so each page image carries its own
// plate.
constexpr Box kFxPanel{450, 462, 452, 100};
constexpr Box kOscPanel{776, 54, 334, 286};
// Indexed by the effects page, so draw_fx_page needs a page from 0 to 3.
constexpr std::string_view kFxTitles[] = {"DYNAMICS", "PHASER", "DELAY", "REVERB"};

Box box(const Spot& s) { return {s.x, s.y, s.w, s.h}; }

// A spot belongs on a page when its group matches and its page is either that page or ALL_PAGES.
bool on(const OnPage& where, int group, int page) {
  return where.group == group && (where.page == page || where.page == ALL_PAGES);
}

// A section plate: raised, with its title and a hairline from the title to
// the plate's right edge.
void panel(Canvas& c, const Box& b, std::string_view title) {
  // The shadow is the plate shifted 1.5 down, so only its lower edge shows beneath the plate drawn
  // next.
  c.fill_rounded(c.snap({b.x, b.y + 1.5, b.w, b.h}), 6, pal::SHADOW.alpha(0.28));
  const Box s = c.snap(b);
  c.fill_rounded_vertical(s, 6, pal::PANEL_TOP, pal::PANEL_BOTTOM);
  c.outline_rounded(s, 6, pal::PANEL_EDGE);
  // A highlight sits one device pixel below the snapped top edge, kept 6 in from each side to
  // clear the rounded corners.
  c.hrule(s.x + 6, s.right() - 6, s.y + c.px(), pal::HIGHLIGHT);
  if (title.empty()) return;
  const double x = b.x + 10, base = b.y + 15;
  double tracking = kTitleTracking;  // narrower on a narrow plate
  while (tracking > 0.4 && c.text_width(title, kTitleSize, tracking) > b.w - 24) tracking -= 0.2;
  // Tracking drops by 0.2 from 1.6 while the title is wider than the plate less 24, and stops at
  // about 0.4.
  c.text(title, x, base, kTitleSize, pal::TITLE, Align::Left, tracking);
  const double end = x + c.text_width(title, kTitleSize, tracking) + 8;
  // The hairline starts 8 past the title and stops 10 short of the right edge, and is drawn only
  // when longer than 12: a plate ending at 392 with the line starting at 370 gets none.
  if (b.right() - 10 - end > 12) c.hrule(end, b.right() - 10, base - 3, pal::RULE);
}

void label_below(Canvas& c, const Spot& s) {
  // The label is centred under the spot, with its baseline kBelowGap below the spot's bottom.
  c.text(s.label, s.x + s.w / 2, s.y + s.h + kBelowGap, kLabelSize, pal::LABEL, Align::Centre, kLabelTracking);
}

void label_beside(Canvas& c, const Spot& s) {
  // The baseline sits half the cap height (2.8) below the spot's mid-height and is snapped to the
  // device grid, so capitals centre on the spot; the text starts 7 past its right edge.
  const double base = c.snap(s.y + s.h / 2 + kCapHeight * kLabelSize / 2);
  c.text(s.label, s.x + s.w + 7, base, kLabelSize, pal::LABEL, Align::Left, kLabelTracking);
}

// An inner shadow along the top of a recessed window.
void recess(Canvas& c, const Box& b, double radius, Rgb fill) {
  // The faint highlight box is 1 taller than the fill drawn over it, so only a one-unit strip of
  // it shows along the bottom.
  c.fill_rounded(c.snap({b.x, b.y, b.w, b.h + 1}), radius, pal::HIGHLIGHT.alpha(0.06));  // lit lower lip
  const Box s = c.snap(b);
  c.fill_rounded(s, radius, fill);
  // The clip keeps the 5-unit shadow gradient inside the rounded window, and save and restore drop
  // the clip before the outline is drawn.
  cairo_save(c.cr());
  c.rounded(s, radius);
  cairo_clip(c.cr());
  c.fill_vertical({s.x, s.y, s.w, 5}, pal::SHADOW.alpha(0.45), pal::SHADOW.alpha(0));
  cairo_restore(c.cr());
  c.outline_rounded(s, radius, pal::KEY_EDGE);
}

void triangle(Canvas& c, double cx, double cy, double w, double h, bool left, Rgb colour) {
  cairo_t* cr = c.cr();
  // The tip lies on the side that left names, with the flat back w away from it and h tall.
  const double tip = left ? cx - w / 2 : cx + w / 2, back = left ? cx + w / 2 : cx - w / 2;
  cairo_move_to(cr, tip, cy);
  cairo_line_to(cr, back, cy - h / 2);
  cairo_line_to(cr, back, cy + h / 2);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
  cairo_fill(cr);
}

void window(Canvas& c, const WindowSpot& w) {
  const Box b = box(w.at);
  switch (w.glass) {
    case Glass::Field: {
      recess(c, b, 3, pal::FIELD);
      // The arrow zones: min(w / 4, 16) from either end step through the presets.
      const double zone = std::fmin(b.w / 4, 16);
      // Dividers sit at the zone edges and arrows at the zone centres: a 40-wide field gets
      // 10-wide zones, and a 120-wide one is capped at 16.
      c.vrule(b.x + zone, b.y + 3, b.bottom() - 3, pal::HIGHLIGHT);
      c.vrule(b.right() - zone, b.y + 3, b.bottom() - 3, pal::HIGHLIGHT);
      triangle(c, b.x + zone / 2, b.cy(), 4, 6, true, pal::LABEL_DIM);
      triangle(c, b.right() - zone / 2, b.cy(), 4, 6, false, pal::LABEL_DIM);
      break;
    }
    case Glass::Readout:
      recess(c, b, 3, pal::READOUT);
      break;
    case Glass::Curves:
      // A little larger than the control, so that its whole rectangle is
      // dark up to the corners.
      recess(c, b.inset(-2), 5, pal::CURVES);
      break;
    case Glass::Scope: {
      recess(c, b, 3, pal::SCOPE);
      // Seven faint vertical rules split the scope into eighths.
      for (int k = 1; k < 8; ++k) c.vrule(b.x + b.w * k / 8, b.y + 4, b.bottom() - 4, pal::LABEL.alpha(0.045));
      break;
    }
    case Glass::Morphs:
      recess(c, b, 3, pal::MORPHS);
      break;
    case Glass::Meter:
      recess(c, b, 1.5, pal::METER);
      break;
  }
}

void lamp_well(Canvas& c, double cx, double cy) {
  // The faint disc is 0.1 larger than the well drawn over it and 0.75 device pixel lower, so it
  // shows as a lit rim mostly along the bottom.
  c.disc(cx, cy + c.px() * 0.75, 3.1, pal::HIGHLIGHT.alpha(0.09));
  c.disc(cx, cy, 3.0, pal::LAMP_WELL);
}

void key(Canvas& c, const KeySpot& k) {
  const Box b = box(k.at);
  // Keys 22 or more tall get the larger corner radius.
  const double radius = b.h >= 22 ? 3.5 : 2.75;
  const Box s = c.snap(b);
  c.fill_rounded(c.snap({b.x, b.y + 1, b.w, b.h}), radius, pal::SHADOW);
  c.fill_rounded_vertical(s, radius, pal::KEY_TOP, pal::KEY_BOTTOM);
  c.outline_rounded(s, radius, pal::KEY_EDGE);
  c.hrule(s.x + radius, s.right() - radius, s.y + c.px(), pal::HIGHLIGHT.alpha(0.11));

  const std::string_view name = k.at.control;
  if (name == "points_down" || name == "points_up") {  // minus and plus, drawn as bars
    // The bars are 7 long and 1.5 thick, and these keys return before any lamp or label is drawn.
    const double cx = b.cx(), cy = b.cy(), half = 3.5, t = 1.5;
    c.fill({cx - half, cy - t / 2, 2 * half, t}, pal::KEY_LABEL);
    if (name == "points_up") c.fill({cx - t / 2, cy - half, t, 2 * half}, pal::KEY_LABEL);
    return;
  }
  if (k.lamp) lamp_well(c, b.x + pal::LAMP_INSET, b.cy());
  // With a lamp the text box starts 11 in, clear of the well centred LAMP_INSET from the edge;
  // without one it keeps 3 of margin on each side.
  const Box text = k.lamp ? Box{b.x + 11, b.y, b.w - 13, b.h} : Box{b.x + 3, b.y, b.w - 6, b.h};
  if (name == "edit_a" || name == "edit_b") {
    // The edit keys print in their curve's colour at 10.5 with no tracking, shrinking to 8 at the
    // least.
    c.text_in(k.at.label, text, 10.5, name == "edit_a" ? pal::CURVE_A : pal::CURVE_B, 0, 8);
    return;
  }
  const bool header = b.h >= 24;
  // Keys 24 or taller print at 9.5 with tracking 0.2, keys 17 or taller at 8, and smaller ones at
  // 7.5; the latter two use tracking 0.6, and all may shrink to 6.5. A 68 x 22 key prints at 8.0.
  const double size = header ? 9.5 : b.h >= 17 ? 8.0 : 7.5;
  c.text_in(k.at.label, text, size, pal::KEY_LABEL, header ? 0.2 : 0.6, 6.5);
}

// The groove a fader's cap runs in; its lit centre line and scale marks are
// the fader skin's.
void fader_groove(Canvas& c, const Spot& f) {
  constexpr double kCap = 10.8;
  // The groove is 4 wide on the fader's centre and spans the cap centre's travel plus 2 at each
  // end: a 62-tall fader's groove starts at y + 3.4 and is 55.2 tall.
  const Box g{f.x + f.w / 2 - 2, f.y + kCap / 2 - 2, 4, f.h - kCap + 4};
  recess(c, g, 2, pal::LAMP_WELL);
}

// The maker's mark beside the name: one drawn cycle, segments between
// handles, as the curve editor shows a waveform.
void emblem(Canvas& c, double x, double y, double w, double h) {
  // Handle positions, as shares of the emblem's width and height.
  constexpr double kPoints[][2] = {{0, 0.55}, {0.18, 0.1}, {0.36, 0.35}, {0.55, 0.9}, {0.74, 0.62}, {1, 0.55}};
  cairo_t* cr = c.cr();
  for (std::size_t i = 0; i + 1 < std::size(kPoints); ++i) {
    // Each segment eases out of one handle and into the next.
    const double x0 = x + kPoints[i][0] * w, y0 = y + kPoints[i][1] * h;
    const double x1 = x + kPoints[i + 1][0] * w, y1 = y + kPoints[i + 1][1] * h;
    if (i == 0) cairo_move_to(cr, x0, y0);
    // Both control points sit half the segment's width in from its ends, at the ends' heights, so
    // the curve leaves and enters each handle horizontally.
    const double m = (x1 - x0) / 2;
    cairo_curve_to(cr, x0 + m, y0, x1 - m, y1, x1, y1);
  }
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const Rgb ink = pal::CURVE_A.alpha(0.9);
  cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
  cairo_stroke(cr);
  // A 2.6-unit square marks each handle, drawn over the stroke.
  for (const auto& p : kPoints) {
    const double cx = x + p[0] * w, cy = y + p[1] * h;
    c.fill({cx - 1.3, cy - 1.3, 2.6, 2.6}, pal::TITLE);
  }
}

void background(Canvas& c) { c.fill_vertical({0, 0, kWidth, kHeight}, pal::BG_TOP, pal::BG_BOTTOM); }

void header(Canvas& c) {
  c.fill_vertical({0, 0, kWidth, 48}, pal::HEADER_TOP, pal::HEADER_BOTTOM);
  // A dark rule at 48, with a highlight one device pixel below it, edges the header band.
  c.hrule(0, kWidth, 48, pal::SHADOW.alpha(0.8));
  c.hrule(0, kWidth, 48 + c.px(), pal::HIGHLIGHT);
  c.text("BRONTALUNE", 22, 29, 17, pal::WORDMARK, Align::Left, 3.4);
  // The emblem starts 10 past the measured wordmark, so it follows the wordmark's width at any
  // tracking.
  emblem(c, 22 + c.text_width("BRONTALUNE", 17, 3.4) + 10, 13, 40, 20);
  c.text("ORVANE LABS  \xC2\xB7  CURVE SYNTHESIZER", 23, 40, 6.5, pal::LABEL_DIM, Align::Left, 1.3);
  c.vrule(738, 19, 37, pal::RULE);
  // SEED is right-aligned to end at 932, with its capitals centred on y 28.
  c.text("SEED", 932, c.snap(28 + kCapHeight * kLabelSize / 2), kLabelSize, pal::LABEL_DIM, Align::Right,
         kLabelTracking);
}

void strip(Canvas& c) {
  for (double x : {169.0, 274.0, 408.0, 493.0}) c.vrule(x, 67, 83, pal::RULE);
  // POINTS ends at 320, with its capitals centred on y 75.
  c.text("POINTS", 320, c.snap(75 + kCapHeight * kLabelSize / 2), kLabelSize, pal::LABEL_DIM, Align::Right,
         kLabelTracking);
}

// The radio pairs of the envelopes name what they switch below themselves.
void caption(Canvas& c, std::string_view s, double cx, double base) {
  c.text(s, cx, base, 7.0, pal::LABEL_DIM, Align::Centre, kLabelTracking);
}

void output_marks(Canvas& c) {
  // dB marks left of the output meter (-60..0 dB over its height).
  const double top = 459, h = 88;
  for (double db : {0.0, -6.0, -12.0, -24.0, -36.0, -48.0}) {
    // Marks are spaced linearly in dB: -6 dB falls 8.8 below the top at 467.8 and -48 dB at 529.4
    // before snapping, and the 0 dB mark is drawn brighter.
    const double y = c.snap(top + h * (-db / 60));
    c.hrule(1041, 1045, y, pal::LABEL.alpha(db == 0 ? 0.5 : 0.3));
  }
}

void static_parts(Canvas& c) {
  // The header and plates go first so that the windows, keys, labels and grooves drawn after them
  // sit on top.
  header(c);
  for (const Panel& p : kStaticPanels) panel(c, p.box, p.title);
  strip(c);
  caption(c, "SHAPE", 164, 428);
  caption(c, "SHAPE", 492, 428);
  output_marks(c);
  for (const WindowSpot& w : WINDOWS) window(c, w);
  // Keys and labels with a negative group belong to no page group and appear on the whole
  // faceplate.
  for (const KeySpot& k : KEYS)
    if (k.page.group < 0) key(c, k);
  for (const LabelSpot& l : BELOW) {
    if (l.page.group >= 0) continue;
    label_below(c, l.at);
    // Spots 62 tall are taken as faders and get a groove.
    if (l.at.h == 62) fader_groove(c, l.at);
  }
}

void fx_page(Canvas& c, int page) {
  // The plate is drawn with no title; the page's own title goes to the right of the first rule.
  panel(c, kFxPanel, "");
  c.vrule(518, 468, 554, pal::RULE);
  c.vrule(828, 470, 554, pal::RULE);
  const std::string_view title = kFxTitles[page];
  c.text(title, 526, 477, kTitleSize, pal::TITLE, Align::Left, kTitleTracking);
  // The hairline runs at y 474, from 8 past the measured title to 818.
  c.hrule(526 + c.text_width(title, kTitleSize, kTitleTracking) + 8, 818, 474, pal::RULE);
  for (const KeySpot& k : KEYS)
    if (on(k.page, FX, page)) key(c, k);
  for (const LabelSpot& l : BESIDE)
    if (on(l.page, FX, page)) label_beside(c, l.at);
  for (const LabelSpot& l : BELOW)
    if (on(l.page, FX, page)) label_below(c, l.at);
}

void osc_page(Canvas& c, int page) {
  panel(c, kOscPanel, "");
  const std::string title = page == 0 ? "OSCILLATOR 1" : "OSCILLATOR 2";
  // Capitals centre on y 75, and the hairline starts 8 past the measured title.
  c.text(title, 790, c.snap(75 + kCapHeight * kTitleSize / 2), kTitleSize, pal::TITLE, Align::Left, kTitleTracking);
  c.hrule(790 + c.text_width(title, kTitleSize, kTitleTracking) + 8, 1098, 72, pal::RULE);
  c.vrule(942, 100, 142, pal::RULE);
  // The morph knob's ends are the curves A and B.
  c.text("A", 796, 232, 8, pal::CURVE_A, Align::Right);
  c.text("B", 840, 232, 8, pal::CURVE_B, Align::Left);
  const double mid = 984;
  const std::string_view mod = "MORPH MODULATION";
  // The caption is centred at 984, and the rules on either side stop 7 short of its ends.
  const double half = c.text_width(mod, 7.0, 1.2) / 2;
  c.text(mod, mid, 172, 7.0, pal::LABEL_DIM, Align::Centre, 1.2);
  c.hrule(878, mid - half - 7, 169, pal::RULE);
  c.hrule(mid + half + 7, 1090, 169, pal::RULE);
  for (const LabelSpot& l : BELOW)
    if (on(l.page, OSC, page)) label_below(c, l.at);
  // The morph window is painted last, over the plate.
  window(c, {MORPHS, Glass::Morphs});
}

void only_region(Canvas& c, const Region& r) {
  // Everything outside the region stays flat BG_BOTTOM.
  c.fill({0, 0, kWidth, kHeight}, pal::BG_BOTTOM);
  cairo_save(c.cr());
  const Box s = c.snap(Box{r.x, r.y, r.w, r.h});
  cairo_rectangle(c.cr(), s.x, s.y, s.w, s.h);
  // The clip and the saved state stay active after this returns; the caller must paint the page
  // and then call cairo_restore.
  cairo_clip(c.cr());
  background(c);
}

}  // namespace

void draw_faceplate(Canvas& c) {
  // Page 0 of each group is drawn over the static parts, so the base image already shows the
  // default pages.
  background(c);
  static_parts(c);
  fx_page(c, 0);
  osc_page(c, 0);
}

void draw_fx_page(Canvas& c, int page) {
  only_region(c, FX_REGION);
  fx_page(c, page);
  // This restore pairs with the save in only_region.
  cairo_restore(c.cr());
}

void draw_osc_page(Canvas& c, int page) {
  only_region(c, OSC_REGION);
  osc_page(c, page);
  cairo_restore(c.cr());
}

}  // namespace brontalune::art
