#pragma once
// Plain web sites served from the --sites folder, one sub-folder per site:
//
//   <sites>/<name>/index.html, <sites>/<name>/robots.txt, <sites>/<name>/about/index.html, ...
//
// A site is reached in two ways:
//   - by host: http://<name>.localhost:<port>/<path> (curl resolves *.localhost to loopback), so
//     /robots.txt is the site's own, as a real site would have it;
//   - by path: http://127.0.0.1:<port>/sites/<name>/<path>, for simple page fetches.
// A path naming a folder serves its index.html. Files are sent as raw bytes (Shift_JIS or EUC-JP
// pages arrive untouched) with a Content-Type from the extension and no charset, so the client
// has to look at the page itself. A sidecar file "<file>.headers" with lines "Name: value" adds or
// replaces headers; the pseudo-header "Status: 301" sets the status (with Location for redirects).
// Missing files answer 404. Paths with ".." never leave the site folder.
//
// Stateless after construction; safe on any handler thread.
#include <httplib.h>

#include <filesystem>
#include <string>

namespace fakes {

class Sites {
  public:
    explicit Sites(std::filesystem::path root);

    // Serves GET/HEAD requests whose Host is "<name>.localhost" for an existing site folder.
    // Returns false (touching nothing) for any other request.
    bool serve_by_host(const httplib::Request& req, httplib::Response& res) const;

    // Registers GET /sites/<name>/<path>.
    void mount(httplib::Server& server) const;

  private:
    void serve(const std::string& site, const std::string& path, httplib::Response& res) const;

    std::filesystem::path root_;
};

}  // namespace fakes
