// The X11 client functions the editor window calls, resolved by name at run
// time so that the plug-in loads on a host without X; only the editor needs
// them. The declarations come from the xcb headers; nothing links the
// libraries.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "quillframe-base/result.h"

namespace quillframe_host_native::x11 {

#define QF_XCB_FUNCTIONS(X)              \
  X(xcb_connect)                         \
  X(xcb_disconnect)                      \
  X(xcb_connection_has_error)            \
  X(xcb_get_setup)                       \
  X(xcb_setup_roots_iterator)            \
  X(xcb_screen_next)                     \
  X(xcb_screen_allowed_depths_iterator)  \
  X(xcb_depth_next)                      \
  X(xcb_depth_visuals_iterator)          \
  X(xcb_visualtype_next)                 \
  X(xcb_generate_id)                     \
  X(xcb_flush)                           \
  X(xcb_poll_for_event)                  \
  X(xcb_request_check)                   \
  X(xcb_get_maximum_request_length)      \
  X(xcb_get_extension_data)              \
  X(xcb_create_window_checked)           \
  X(xcb_destroy_window)                  \
  X(xcb_map_window)                      \
  X(xcb_unmap_window)                    \
  X(xcb_configure_window)                \
  X(xcb_change_window_attributes)        \
  X(xcb_change_property)                 \
  X(xcb_intern_atom)                     \
  X(xcb_intern_atom_reply)               \
  X(xcb_get_geometry)                    \
  X(xcb_get_geometry_reply)              \
  X(xcb_get_window_attributes)           \
  X(xcb_get_window_attributes_reply)     \
  X(xcb_get_input_focus)                 \
  X(xcb_get_input_focus_reply)           \
  X(xcb_get_keyboard_mapping)            \
  X(xcb_get_keyboard_mapping_reply)      \
  X(xcb_get_keyboard_mapping_keysyms)    \
  X(xcb_create_gc)                       \
  X(xcb_free_gc)                         \
  X(xcb_put_image)                       \
  X(xcb_get_image)                       \
  X(xcb_get_image_reply)                 \
  X(xcb_get_image_data)                  \
  X(xcb_get_image_data_length)           \
  X(xcb_open_font_checked)               \
  X(xcb_close_font)                      \
  X(xcb_create_glyph_cursor)             \
  X(xcb_free_cursor)                     \
  X(xcb_create_colormap)                 \
  X(xcb_free_colormap)                   \
  X(xcb_set_input_focus)                 \
  X(xcb_send_event)                      \
  X(xcb_convert_selection)               \
  X(xcb_get_property)                    \
  X(xcb_get_property_reply)              \
  X(xcb_get_property_value)              \
  X(xcb_get_property_value_length)       \
  X(xcb_delete_property)                 \
  X(xcb_translate_coordinates)           \
  X(xcb_translate_coordinates_reply)     \
  X(xcb_query_tree)                      \
  X(xcb_query_tree_reply)                \
  X(xcb_query_tree_children)             \
  X(xcb_query_tree_children_length)      \
  X(xcb_set_selection_owner)             \
  X(xcb_warp_pointer)

#define QF_XCB_SHM_FUNCTIONS(X)   \
  X(xcb_shm_query_version)        \
  X(xcb_shm_query_version_reply)  \
  X(xcb_shm_attach_checked)       \
  X(xcb_shm_detach)               \
  X(xcb_shm_put_image)

struct Api {
#define QF_FIELD(name) decltype(&::name) name = nullptr;
  QF_XCB_FUNCTIONS(QF_FIELD)
  QF_XCB_SHM_FUNCTIONS(QF_FIELD)
#undef QF_FIELD
  // The shared-memory extension's id; null when its library is missing, in
  // which case every shm function above is null too.
  xcb_extension_t* shm_id = nullptr;

  bool has_shm() const { return shm_id != nullptr; }
};

// The table, loaded on first use and kept for the life of the process. An
// error names the library or function that could not be found.
quillframe_base::Result<const Api*> api();

// As api(), from given library names; for tests of the missing-library path.
quillframe_base::Result<Api> load(const char* xcb_library, const char* shm_library);

}  // namespace quillframe_host_native::x11
