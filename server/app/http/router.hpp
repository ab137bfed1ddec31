#pragma once
// Registers endpoints on the HTTP server. Every handler runs inside one guard that turns ApiError,
// ValidationError and unexpected failures into answers; protected handlers also get a unit of work
// and the access context. A writing handler's unit begins with BEGIN IMMEDIATE; the handler commits
// once at its end, and a unit left uncommitted is rolled back.
#include <httplib.h>

#include <functional>
#include <string>

#include "app/access/ctx.hpp"
#include "app/db/connection_pool.hpp"

namespace kovanta {

using PublicHandler = std::function<void(const httplib::Request&, httplib::Response&)>;
using CtxHandler = std::function<void(Ctx&, const httplib::Request&, httplib::Response&)>;

class Router {
  public:
    Router(httplib::Server& server, db::ConnectionPool& pool, std::string token);

    void get_public(const std::string& pattern, PublicHandler handler);
    void get(const std::string& pattern, CtxHandler handler);
    void post(const std::string& pattern, CtxHandler handler);
    void put(const std::string& pattern, CtxHandler handler);
    void patch(const std::string& pattern, CtxHandler handler);
    void del(const std::string& pattern, CtxHandler handler);

  private:
    httplib::Server::Handler guarded(PublicHandler handler) const;
    httplib::Server::Handler protect(CtxHandler handler, db::UnitOfWork::Mode mode);

    httplib::Server& server_;
    db::ConnectionPool& pool_;
    std::string token_;
};

// Answers unknown paths and methods with {"detail": ...}.
void install_fallback_answers(httplib::Server& server);

}  // namespace kovanta
