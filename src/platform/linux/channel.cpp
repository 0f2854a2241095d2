#include "platform/linux/channel.hpp"

#include <cstring>

#include "core/log.hpp"
#include "platform/linux/glib_util.hpp"
#include "platform/linux/gtk_window.hpp"

namespace pelorin::host::platform::gtk {

namespace {

std::vector<std::uint8_t> read_all(GInputStream* stream) {
  std::vector<std::uint8_t> out;
  if (stream == nullptr) return out;
  std::uint8_t chunk[65536];
  for (;;) {
    const gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

// The bytes stay owned by the vector until WebKit has read them.
GInputStream* stream_of(std::vector<std::uint8_t> bytes, gint64& size) {
  auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
  size = static_cast<gint64>(g_bytes_get_size(data));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  return stream;
}

void finish(WebKitURISchemeRequest* request, std::vector<std::uint8_t> bytes, const char* mime,
            SoupMessageHeaders* headers) {
  gint64 size = 0;
  GInputStream* stream = stream_of(std::move(bytes), size);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  if (headers != nullptr)
    webkit_uri_scheme_response_set_http_headers(response, headers);  // owns them now
  webkit_uri_scheme_response_set_content_type(response, mime);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

std::string string_property(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::string out = jsc_value_is_string(v) ? take_string(jsc_value_to_string(v)) : "";
  g_object_unref(v);
  return out;
}

}  // namespace

void fail_request(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* message) {
  GError* err = g_error_new_literal(G_IO_ERROR, code, message);
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
}

void serve_content(WebKitURISchemeRequest* request, Content content) {
  finish(request, std::move(content.bytes), content.mime.c_str(), nullptr);
}

void answer_script_message(GtkWin& window, JSCValue* message, WebKitScriptMessageReply* reply,
                           const Hooks& hooks) {
  if (jsc_value_is_object(message) && string_property(message, "command") == kHelloCommand) {
    const auto token = window.hand_out_token();
    if (!token) {
      webkit_script_message_reply_return_error_message(reply,
                                                       "forbidden: the page may not call the host");
      return;
    }
    JSCValue* value = jsc_value_new_from_json(jsc_value_get_context(message),
                                              nlohmann::json{{"token", *token}}.dump().c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return;
  }
  if (!jsc_value_is_object(message) || !window.trusted(string_property(message, "token"))) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "forbidden: the page may not call the host");
    return;
  }
  bridge::Invocation call;
  call.label = window.label();
  call.command = string_property(message, "command");

  JSCValue* args = jsc_value_object_get_property(message, "args");
  if (jsc_value_is_object(args)) {
    call.args = nlohmann::json::parse(take_string(jsc_value_to_json(args, 0)), nullptr, false);
    if (call.args.is_discarded()) call.args = nlohmann::json::object();
  }
  g_object_unref(args);

  JSCValue* headers = jsc_value_object_get_property(message, "headers");
  if (jsc_value_is_object(headers)) {
    gchar** names = jsc_value_object_enumerate_properties(headers);
    for (gchar** n = names; n != nullptr && *n != nullptr; ++n) {
      JSCValue* v = jsc_value_object_get_property(headers, *n);
      if (jsc_value_is_string(v))
        call.headers.emplace_back(*n, take_string(jsc_value_to_string(v)));
      g_object_unref(v);
    }
    g_strfreev(names);
  }
  g_object_unref(headers);

  JSCContext* context = jsc_value_get_context(message);
  g_object_ref(context);
  webkit_script_message_reply_ref(reply);
  hooks.invoke(std::move(call), [context, reply](bridge::Outcome outcome) {
    JSCValue* value = jsc_value_new_from_json(context, bridge::envelope(outcome).dump().c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
}

void answer_local_call(WebKitURISchemeRequest* request, GtkWin* window, const std::string& command,
                       const Hooks& hooks) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* token =
      headers != nullptr ? soup_message_headers_get_one(headers, "x-pelorin-token") : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (window == nullptr || !window->trusted(token != nullptr ? token : "") || method == nullptr ||
      std::strcmp(method, "POST") != 0) {
    fail_request(request, G_IO_ERROR_PERMISSION_DENIED, "forbidden");
    return;
  }
  bridge::Invocation call;
  call.label = window->label();
  call.command = command;
  const char* args = soup_message_headers_get_one(headers, "x-pelorin-args");
  call.args = nlohmann::json::parse(
      take_string(g_uri_unescape_string(args != nullptr ? args : "", nullptr)), nullptr, false);
  if (!call.args.is_object()) call.args = nlohmann::json::object();
  soup_message_headers_foreach(
      headers,
      +[](const char* name, const char* value, gpointer data) noexcept {
        guarded("request header",
                [&] { static_cast<bridge::Invocation*>(data)->headers.emplace_back(name, value); });
      },
      &call);
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  call.body = read_all(body);
  if (body != nullptr) g_object_unref(body);

  g_object_ref(request);
  hooks.invoke(std::move(call), [request](bridge::Outcome outcome) {
    SoupMessageHeaders* out = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(
        out, "x-pelorin-result",
        take_string(g_uri_escape_string(bridge::envelope(outcome).dump().c_str(), nullptr, FALSE))
            .c_str());
    std::vector<std::uint8_t> bytes;
    if (outcome && outcome.value().body) bytes = std::move(*outcome.value().body);
    finish(request, std::move(bytes), "application/octet-stream", out);  // takes the headers
    g_object_unref(request);
  });
}

}  // namespace pelorin::host::platform::gtk
