#include "brontalune/art/skins_art.h"

#include <cmath>

#include "brontalune/art/palette.h"

namespace brontalune::art {

namespace {

namespace pal = palette;

constexpr double kTravel = 270;  // degrees, centred on 12 o'clock
constexpr double kDeg = M_PI / 180;

// A point at `angle` degrees clockwise from 12 o'clock.
void polar(double cx, double cy, double r, double angle, double& x, double& y) {
  x = cx + r * std::sin(angle * kDeg);
  y = cy - r * std::cos(angle * kDeg);
}

void disc_vertical(Canvas& c, double cx, double cy, double r, Rgb top, Rgb bottom) {
  cairo_t* cr = c.cr();
  cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void ring(Canvas& c, double cx, double cy, double r, double width, Rgb colour, double from = 0, double to = 360) {
  cairo_t* cr = c.cr();
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, (from - 90) * kDeg, (to - 90) * kDeg);
  cairo_set_line_width(cr, width);
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
  cairo_stroke(cr);
}

// The key's face shape, as the faceplate prints it.
double key_radius(double h) { return h >= 22 ? 3.5 : 2.75; }

}  // namespace

void draw_knob_body(Canvas& c, double d) {
  const double r = d / 2, cx = r, cy = r;
  const double hair = std::fmax(c.px(), std::fmin(0.05 * d, 1.6));
  // The scale: ticks over the travel, the ends and the centre longer. One
  // count for every size, so that the knobs read alike.
  constexpr int ticks = 11;
  for (int k = 0; k < ticks; ++k) {
    const bool major = k == 0 || k == ticks - 1 || 2 * k == ticks - 1;
    const double a = -kTravel / 2 + kTravel * k / (ticks - 1);
    double x0, y0, x1, y1;
    polar(cx, cy, major ? 0.78 * r : 0.84 * r, a, x0, y0);
    polar(cx, cy, 0.97 * r, a, x1, y1);
    c.line(x0, y0, x1, y1, hair, pal::LABEL.alpha(major ? 0.85 : 0.45));
  }
  // Shadow, skirt, cap and its dished top.
  c.disc(cx, cy + 0.06 * d, 0.74 * r, pal::SHADOW.alpha(0.18));
  c.disc(cx, cy + 0.04 * d, 0.70 * r, pal::SHADOW.alpha(0.45));
  disc_vertical(c, cx, cy, 0.70 * r, pal::KNOB_SKIRT_TOP, pal::KNOB_SKIRT_BOTTOM);
  disc_vertical(c, cx, cy, 0.62 * r, pal::KNOB_CAP_TOP, pal::KNOB_CAP_BOTTOM);
  ring(c, cx, cy, 0.62 * r - c.px() / 2, c.px(), pal::SHADOW.alpha(0.6));
  disc_vertical(c, cx, cy, 0.50 * r, pal::KNOB_DISH_TOP, pal::KNOB_DISH_BOTTOM);
  ring(c, cx, cy, 0.60 * r - c.px(), c.px(), pal::HIGHLIGHT.alpha(0.16), -60, 60);
}

void draw_knob_pointer(Canvas& c, double d) {
  const double r = d / 2, cx = r, cy = r;
  const double width = std::fmax(0.085 * d, 1.5 * c.px());
  c.line(cx, cy - 0.16 * r, cx, cy - 0.56 * r, width, pal::POINTER, true);
  c.disc(cx, cy - 0.905 * r, std::fmax(0.05 * d, 1.1 * c.px()), pal::INDICATOR);
}

void draw_key(Canvas& c, double w, double h, bool lit) {
  const double lx = pal::LAMP_INSET, ly = h / 2;
  if (!lit) {
    c.disc(lx, ly, pal::LAMP_CORE, pal::LAMP_OFF);
    c.disc(lx - 0.5, ly - 0.6, 0.6, pal::HIGHLIGHT.alpha(0.12));
    return;
  }
  // A little rounder than the printed face, so the corners stay clear.
  c.fill_rounded({0, 0, w, h}, key_radius(h) + 1, pal::KEY_LIT);
  c.hrule(key_radius(h), w - key_radius(h), c.px(), pal::LAMP_ON.alpha(0.16));
  // The lamp as the product's own lamp keys light theirs.
  for (const pal::Disc& glow : pal::LAMP_GLOW) c.disc(lx, ly, glow.radius, pal::LAMP_ON.alpha(glow.alpha));
  c.disc(lx, ly, pal::LAMP_CORE, pal::LAMP_ON);
  c.disc(lx - 0.3, ly - 0.4, 0.7, pal::LAMP_GLINT);
}

void draw_fader_track(Canvas& c) {
  // Translucent over the faceplate's groove: the widget paints this image a
  // second time below the cap, where it therefore shows brighter.
  constexpr double w = 18, h = 62, cap = 10.8;
  const double top = cap / 2, bottom = h - cap / 2;
  c.fill({w / 2 - 0.6, top, 1.2, bottom - top}, pal::TITLE.alpha(0.34));
  for (int k = 0; k <= 5; ++k) {
    const double y = c.snap(top + (bottom - top) * k / 5);
    const Rgb tone = pal::LABEL.alpha(k == 0 || k == 5 ? 0.40 : 0.24);
    c.hrule(1, 4.5, y, tone);
    c.hrule(w - 4.5, w - 1, y, tone);
  }
}

void draw_fader_cap(Canvas& c) {
  constexpr double w = 18, h = 10.8;
  const Box body{0.5, 0.5, w - 1, h - 1};
  c.fill_rounded_vertical(body, 2.5, pal::CAP_TOP, pal::CAP_BOTTOM);
  c.outline_rounded(body, 2.5, pal::CAP_EDGE);
  c.hrule(body.x + 2, body.right() - 2, body.y + c.px(), pal::HIGHLIGHT.alpha(0.22));
  const double mid = h / 2;
  c.fill({3, mid - 0.65 + 1.3, w - 6, c.px()}, pal::SHADOW.alpha(0.5));
  c.fill({3, mid - 0.65, w - 6, 1.3}, pal::POINTER);
}

}  // namespace brontalune::art
