#include "app/views/record_views.hpp"

namespace kovanta {

void user_out(JsonWriter& w, const db::User& u) {
    w.StartObject();
    w.Key("id");
    write_string(w, u.id);
    w.Key("name");
    write_string(w, u.name);
    w.Key("email");
    write_string(w, u.email);
    w.Key("role");
    write_string(w, u.role);
    w.Key("active");
    w.Bool(u.active);
    w.EndObject();
}

}  // namespace kovanta
