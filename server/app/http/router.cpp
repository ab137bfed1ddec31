/*
 * Wraps endpoint handlers before registering them on the server. A protected request passes
 * through guarded, then protect, which opens a unit of work, checks the Authorization header
 * through get_ctx and calls the handler; a public one passes through guarded alone. Exceptions
 * travel back out to guarded, which turns them into answers. The fallback handler covers error
 * statuses that reach the server without a body.
 */
#include "app/http/router.hpp"

#include <spdlog/spdlog.h>

#include <typeinfo>

#include "app/errors/api_error.hpp"
#include "app/http/responses.hpp"

namespace kovanta {

Router::Router(httplib::Server& server, db::ConnectionPool& pool, std::string token)
    : server_(server), pool_(pool), token_(std::move(token)) {}

httplib::Server::Handler Router::guarded(PublicHandler handler) const {
    return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        // Catch clauses are tried in order, so the general one stands last. The client gets a
        // fixed text for it, and the details go to the log.
        try {
            handler(req, res);
        } catch (const ApiError& e) {
            send_error(res, e.status(), e.detail());
        } catch (const ValidationError& e) {
            send_validation_error(res, e);
        } catch (const std::exception& e) {
            spdlog::error("{} {} の処理中にエラーが発生しました: {}: {}", req.method, req.path,
                          typeid(e).name(), e.what());
            send_error(res, 500, kServerErrorDetail);
        }
    };
}

// The pool is captured by reference and must outlive the server's handlers; the token is copied.
httplib::Server::Handler Router::protect(CtxHandler handler, db::UnitOfWork::Mode mode) {
    // The router is a short-lived builder: handlers capture what they need, never the router.
    return guarded([&pool = pool_, token = token_, handler = std::move(handler), mode](
                       const httplib::Request& req, httplib::Response& res) {
        // Opened inside the guard, so a failure here or in get_ctx also becomes an answer. When
        // something throws, the unit is destroyed during unwinding, before the guard writes the
        // error.
        db::UnitOfWork uow(pool, mode);
        Ctx ctx = get_ctx(req.get_header_value("Authorization"), token, uow);
        handler(ctx, req, res);
    });
}

void Router::get_public(const std::string& pattern, PublicHandler handler) {
    server_.Get(pattern, guarded(std::move(handler)));
}

// The unit is opened in read mode, so a handler that changes data belongs under post, put, patch
// or del.
void Router::get(const std::string& pattern, CtxHandler handler) {
    server_.Get(pattern, protect(std::move(handler), db::UnitOfWork::Mode::kRead));
}

void Router::post(const std::string& pattern, CtxHandler handler) {
    server_.Post(pattern, protect(std::move(handler), db::UnitOfWork::Mode::kWrite));
}

void Router::put(const std::string& pattern, CtxHandler handler) {
    server_.Put(pattern, protect(std::move(handler), db::UnitOfWork::Mode::kWrite));
}

void Router::patch(const std::string& pattern, CtxHandler handler) {
    server_.Patch(pattern, protect(std::move(handler), db::UnitOfWork::Mode::kWrite));
}

void Router::del(const std::string& pattern, CtxHandler handler) {
    server_.Delete(pattern, protect(std::move(handler), db::UnitOfWork::Mode::kWrite));
}

void install_fallback_answers(httplib::Server& server) {
    using Answer = httplib::Server::HandlerResponse;
    httplib::Server::HandlerWithResponse answer = [](const httplib::Request&,
                                                     httplib::Response& res) -> Answer {
        // Our own error answers already carry a JSON body.
        if (res.has_header("Content-Type")) return Answer::Unhandled;
        const char* detail =
            res.status == 404 ? "指定されたページが見つかりません" : "この操作には対応していません";
        // The status stays as the server set it; only the body is added.
        send_error(res, res.status, detail);
        return Answer::Handled;
    };
    server.set_error_handler(std::move(answer));
}

}  // namespace kovanta
