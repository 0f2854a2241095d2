// Channel decoding on WebKitGTK: a page's call, arriving as a script message or as a POST
// on the local origin, becomes a bridge::Invocation; the answer goes back as the envelope.
// Also the plain file answers of the local origin.
#pragma once

#include <string>

#include "platform/linux/compat.hpp"
#include "platform/platform.hpp"

namespace pelorin::host::platform::gtk {

class GtkWin;

// The script-message handler's name, as the page half calls it.
inline constexpr const char* kHandlerName = "pelorin";
// The first message of a document's bridge: asks for the document's secret.
inline constexpr const char* kHelloCommand = "__hello";
// Calls that carry bytes arrive as POST requests on the local origin under this path.
inline constexpr const char* kIpcPrefix = "/__pelorin__/invoke/";

// {id, token, command, args, headers} from the page; answered through reply.
void answer_script_message(GtkWin& window, JSCValue* message, WebKitScriptMessageReply* reply,
                           const Hooks& hooks);

// A POST to kIpcPrefix + command: args and the window's secret in headers, raw body in,
// raw body out, the envelope in the x-pelorin-result response header. window is null when
// the request came from a view the host does not know.
void answer_local_call(WebKitURISchemeRequest* request, GtkWin* window, const std::string& command,
                       const Hooks& hooks);

void serve_content(WebKitURISchemeRequest* request, Content content);

void fail_request(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* message);

}  // namespace pelorin::host::platform::gtk
