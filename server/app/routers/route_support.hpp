#pragma once
// What the routers share: the id a route pattern captured, and the usual ending of a writing
// request (commit, then answer the record's view as stored).
#include <httplib.h>

#include <string>

#include "app/access/ctx.hpp"
#include "app/views/record_views.hpp"

namespace kovanta {

// The first group of the route pattern (a record id or a service key); empty when none.
std::string path_arg(const httplib::Request& req);

// Commits the request's one transaction, then answers the record's view.
void commit_and_answer(Ctx& ctx, httplib::Response& res, ViewKind kind, const std::string& id);

}  // namespace kovanta
