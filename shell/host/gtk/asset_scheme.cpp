/*
 * Connects WebKit's custom scheme requests to the embedded file table. Once register_asset_scheme
 * has run on a context, WebKit calls answer for each request of the scheme; it looks the file up
 * and replies from memory. Misses take the same route as hits, so a 404 carries the policy headers
 * too.
 */
#include "host/gtk/asset_scheme.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "host/asset_server.hpp"

namespace shell {

namespace {

void answer(WebKitURISchemeRequest* request) {
    const std::string own_host = std::string(kAssetOrigin) + "/";
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Only the one host is ours; kovanta://elsewhere/ finds nothing.
    const AssetAnswer found = uri != nullptr && g_str_has_prefix(uri, own_host.c_str())
                                  ? find_asset(embedded_ui_files(), path != nullptr ? path : "/")
                                  : AssetAnswer{404, "text/plain; charset=utf-8", {}};

    // The bytes live in the program image for its whole life: no copy, nothing to free.
    GInputStream* stream = g_memory_input_stream_new_from_data(
        found.body.data(), static_cast<gssize>(found.body.size()), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(found.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(found.status),
                                          found.status == 200 ? "OK" : "Not Found");
    // A string_view need not end in a zero byte, which the C functions here rely on, so each text
    // is copied into a std::string that lives until the call returns.
    webkit_uri_scheme_response_set_content_type(response, std::string(found.media_type).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                std::string(kContentSecurityPolicy).c_str());
    soup_message_headers_append(headers, "Content-Type", std::string(found.media_type).c_str());
    // Keeps the web view to the declared type, so a script whose extension is missing from the
    // media type table would be refused and not guessed.
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Gives up only the references created here; WebKit holds its own for as long as it reads the
    // stream.
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
    const std::string scheme(kAssetScheme);
    // The lambda captures nothing, so it converts to the plain function pointer WebKit expects.
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), [](WebKitURISchemeRequest* request, gpointer) { answer(request); },
        nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace shell
