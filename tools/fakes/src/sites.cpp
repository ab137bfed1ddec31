#include "sites.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "scenario.hpp"

namespace fakes {
namespace {

constexpr std::string_view kLocalhostSuffix = ".localhost";

const std::map<std::string, std::string>& content_types() {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html"},      {".htm", "text/html"},       {".txt", "text/plain"},
        {".css", "text/css"},        {".js", "text/javascript"},  {".json", "application/json"},
        {".xml", "application/xml"}, {".pdf", "application/pdf"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},     {".gif", "image/gif"},
        {".svg", "image/svg+xml"},   {".zip", "application/zip"}, {".csv", "text/csv"},
    };
    return types;
}

// The extension is lower-cased before the lookup, so "A.PDF" is application/pdf. Unknown or absent
// extensions become application/octet-stream.
std::string content_type_for(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto it = content_types().find(ext);
    return it == content_types().end() ? "application/octet-stream" : it->second;
}

// A slash is not among the allowed characters, so a name stays a single directory level below the
// root.
bool valid_site_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '-' || c == '_' || c == '.';
           });
}

// Rejects whole ".." segments, backslashes and NUL characters. Dots inside a name are fine:
// "/a..b/c" passes and "/a/../c" does not.
bool safe_relative(const std::string& path) {
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == ".." || part.find('\\') != std::string::npos) return false;
    }
    return path.find('\0') == std::string::npos;
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Applies "<file>.headers"; returns the Content-Type it names, if any.
std::string apply_sidecar(const std::filesystem::path& file, httplib::Response& res) {
    // Without a sidecar the stream fails to open, the loop does not run and the empty result
    // leaves the type to the extension.
    std::ifstream in(file.string() + ".headers");
    std::string content_type;
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        if (name == "Status") {
            // std::stoi throws when the value does not start with a number.
            res.status = std::stoi(value);
        } else if (name == "Content-Type") {
            // Returned instead of set here, because set_content takes the type as an argument and
            // writes that header itself.
            content_type = value;
        } else {
            res.set_header(name, value);
        }
    }
    return content_type;
}

}  // namespace

Sites::Sites(std::filesystem::path root) : root_(std::move(root)) {}

// False means the request was not for a site and res is untouched, so the caller can go on. True
// means it was answered, which includes a 404 for a file that is absent from an existing site.
bool Sites::serve_by_host(const httplib::Request& req, httplib::Response& res) const {
    if (root_.empty() || (req.method != "GET" && req.method != "HEAD")) return false;
    const std::string host = request_host(req);
    // The length test rejects a bare ".localhost", which would leave no site name.
    // "acme.localhost" passes and gives "acme".
    if (host.size() <= kLocalhostSuffix.size() || !host.ends_with(kLocalhostSuffix)) return false;
    const std::string site = host.substr(0, host.size() - kLocalhostSuffix.size());
    if (!valid_site_name(site) || !std::filesystem::is_directory(root_ / site)) return false;
    serve(site, req.path, res);
    return true;
}

void Sites::mount(httplib::Server& server) const {
    // The handler keeps this pointer, so the Sites object must outlive the server's routes. The
    // path group is optional: "/sites/acme" is served as "/".
    server.Get(
        R"(/sites/([^/]+)(/.*)?)", [this](const httplib::Request& req, httplib::Response& res) {
            serve(req.matches[1].str(), req.matches[2].matched ? req.matches[2].str() : "/", res);
        });
}

void Sites::serve(const std::string& site, const std::string& path, httplib::Response& res) const {
    if (root_.empty() || !valid_site_name(site) || !safe_relative(path)) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    // relative_path drops the leading slash; appending an absolute path would replace root_ / site
    // instead of extending it. For site "acme", "/a/b.html" becomes root_/acme/a/b.html.
    std::filesystem::path file = root_ / site / std::filesystem::path(path).relative_path();
    if (std::filesystem::is_directory(file)) file /= "index.html";
    if (!std::filesystem::is_regular_file(file)) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    // Set before the sidecar is read so that its Status line can override the 200.
    res.status = 200;
    std::string content_type = apply_sidecar(file, res);
    if (content_type.empty()) content_type = content_type_for(file);
    res.set_content(read_file(file), content_type);
}

}  // namespace fakes
