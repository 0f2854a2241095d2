// The one place that knows which GTK/WebKitGTK versions the host builds against.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// Replies to script messages and evaluate_javascript arrived in WebKitGTK 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the desktop host needs WebKitGTK 2.40 or newer (webkit2gtk-4.1)"
#endif
