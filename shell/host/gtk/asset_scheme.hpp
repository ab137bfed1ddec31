#pragma once
// Serves the embedded interface to WebKit under kovanta://localhost/ with the content security
// policy on every answer. The scheme counts as secure (no mixed-content warnings, crypto APIs)
// and CORS-enabled, so the page's origin kovanta://localhost may call the local server.
typedef struct _WebKitWebContext WebKitWebContext;

namespace shell {

// Once per context, before the first view loads.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace shell
