/*
 * Answers search, places and news requests from configured or generated items and keeps a credit
 * account for them. All three routes run through answer_search, which checks the key, the query
 * and the paging before it charges, so a rejected request costs nothing. Their differences sit in
 * an Endpoint: its names, whether it reads "num", and its item generator. One Ledger is shared by
 * these routes, the account route and the reset hook, and its mutex guards the spent total.
 */
#include "serper.hpp"

#include <memory>
#include <mutex>
#include <string>

#include "double_support.hpp"

namespace fakes {
namespace {

constexpr const char* kDefaultKey = "test-serper-key";
constexpr long long kDefaultBalance = 2500;
constexpr int kPlacesPerPage = 10;

struct Ledger {
    std::mutex mutex;
    long long spent = 0;  // guarded by mutex
};

// Copied into each route's handler; the text pointers refer to string literals, so the copies stay
// valid after mounting ends.
struct Endpoint {
    const char* type;      // searchParameters.type and the config table
    const char* list_key;  // the answer's list
    bool takes_num;
    std::function<nlohmann::json(const httplib::Request&, const std::string&, int)> generate;
};

nlohmann::json serper_error(int status, const char* message) {
    return {{"message", message}, {"statusCode", status}};
}

// On a mismatch this has already written the 403 answer, so the caller must return without
// touching res.
bool key_accepted(const httplib::Request& req, const nlohmann::json& config,
                  httplib::Response& res) {
    if (req.get_header_value("X-API-KEY") == text_setting(config, "api_key", kDefaultKey)) {
        return true;
    }
    send_json(res, 403, serper_error(403, "Unauthorized."));
    return false;
}

// The caller must hold ledger.mutex. Only the spent total is stored, so a changed "balance"
// setting takes effect at once: 2500 with 7 spent gives 2493, and raising the setting to 3000
// gives 2993.
long long balance_of(const nlohmann::json& config, const Ledger& ledger) {
    const long long start = config.value("balance", kDefaultBalance);
    return start - ledger.spent;
}

// Takes the cost off the balance; false when the balance cannot pay for it.
bool charge(Ledger& ledger, const nlohmann::json& config, int cost) {
    // The check and the deduction share one lock; otherwise two requests could both spend the last
    // credit.
    std::lock_guard lock(ledger.mutex);
    if (balance_of(config, ledger) < cost) return false;
    ledger.spent += cost;
    return true;
}

// Accepts integers and numeric text, so "20" gives 20. Anything else that is present, such as 1.5,
// null or "abc", gives -1, which the caller's range check turns into a 400; only a missing key
// gets the fallback.
int whole_number(const nlohmann::json& body, const char* key, int fallback) {
    const auto it = body.find(key);
    if (it == body.end()) return fallback;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
        try {
            return std::stoi(it->get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return -1;
}

void answer_search(const Endpoint& endpoint, Scenario& scenario, Ledger& ledger,
                   const httplib::Request& req, httplib::Response& res) {
    const auto config = service_config(scenario, "serper");
    if (!key_accepted(req, config, res)) return;
    // With exceptions turned off, malformed JSON yields a discarded value that is not an object,
    // so it gets the same 400 as a missing query.
    const auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("q") || !body["q"].is_string() ||
        body["q"].get<std::string>().empty()) {
        send_json(res, 400, serper_error(400, "Missing query parameter 'q'."));
        return;
    }
    const std::string query = body["q"].get<std::string>();
    // Places ignore a "num" in the body, so their page size is fixed and they cost 1 credit.
    const int num = endpoint.takes_num ? whole_number(body, "num", 10) : kPlacesPerPage;
    const int page = whole_number(body, "page", 1);
    if (num < 1 || num > 100 || page < 1) {
        send_json(res, 400, serper_error(400, "Invalid 'num' or 'page'."));
        return;
    }
    // A "num" of 10 costs 1 and 11 costs 2, whatever number of items is found.
    const int cost = num > 10 ? 2 : 1;
    if (!charge(ledger, config, cost)) {
        send_json(res, 400, serper_error(400, "Not enough credits"));
        return;
    }
    // The item list is made for the whole query, and the page is cut from it afterwards. The
    // generator runs inside this call, so capturing by reference is enough.
    const auto items = fixture_items(config.value(endpoint.type, nlohmann::json::object()), query,
                                     [&](int i) { return endpoint.generate(req, query, i); });
    nlohmann::json parameters = {{"q", query},
                                 {"gl", body.value("gl", "us")},
                                 {"hl", body.value("hl", "en")},
                                 {"type", endpoint.type},
                                 {"page", page},
                                 {"engine", "google"}};
    if (endpoint.takes_num) parameters["num"] = num;
    if (body.contains("tbs")) parameters["tbs"] = body["tbs"];
    // Page 3 with num 20 starts at index 40. Widening before the multiplication keeps a large page
    // number from overflowing int.
    const auto first = static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(num);
    send_json(res, 200,
              {{"searchParameters", parameters},
               {endpoint.list_key, slice(items, first, static_cast<std::size_t>(num))},
               {"credits", config.value("credits", cost)}});
}

// The link is built from the query's hash and the item number, so the same query and host give the
// same links on each run. The leading r, p or n keeps the three generators' site names apart.
nlohmann::json organic_item(const httplib::Request& req, const std::string& query, int i) {
    const std::string n = std::to_string(i);
    return {{"title", query + " - 検索結果" + n},
            {"link", local_site_url(req, "r" + stable_hex(query) + "-" + n)},
            {"snippet", query + " についてのページ " + n},
            {"position", i}};
}

nlohmann::json place_item(const httplib::Request& req, const std::string& query, int i) {
    const std::string n = std::to_string(i);
    const std::string h = stable_hex(query);
    char phone[32];
    // Both remainders stay below 10000, which keeps the groups at four digits and the text well
    // within the buffer.
    std::snprintf(phone, sizeof phone, "06-%04u-%04d", stable_hash(query) % 10000u, i % 10000);
    return {{"position", i},
            {"title", "株式会社サンプル" + h.substr(0, 4) + "-" + n},
            {"address", "〒530-0001 大阪府大阪市北区梅田" + n + "-1-1"},
            {"category", "企業"},
            {"phoneNumber", phone},
            {"website", local_site_url(req, "p" + h + "-" + n)},
            {"cid", std::to_string(static_cast<unsigned long long>(stable_hash(query)) * 100000ULL +
                                   static_cast<unsigned long long>(i))}};
}

nlohmann::json news_item(const httplib::Request& req, const std::string& query, int i) {
    const std::string n = std::to_string(i);
    return {{"title", query + " に関するニュース " + n},
            {"link", local_site_url(req, "n" + stable_hex(query) + "-" + n) + "article"},
            {"snippet", query + " の記事の抜粋 " + n},
            {"date", n + " 日前"},
            {"source", "サンプル新聞"},
            {"position", i}};
}

}  // namespace

void mount_serper(httplib::Server& server, Scenario& scenario) {
    // Shared ownership keeps the ledger alive for the handlers and the hook after this function
    // returns.
    auto ledger = std::make_shared<Ledger>();
    scenario.on_reset([ledger] {
        std::lock_guard lock(ledger->mutex);
        ledger->spent = 0;
    });
    const Endpoint endpoints[] = {{"search", "organic", true, organic_item},
                                  {"places", "places", false, place_item},
                                  {"news", "news", true, news_item}};
    for (const auto& endpoint : endpoints) {
        // The endpoint is captured by value because the array is local, whereas scenario is held
        // by reference and must outlive the server's routes.
        server.Post(
            std::string("/") + endpoint.type,
            [&scenario, ledger, endpoint](const httplib::Request& req, httplib::Response& res) {
                answer_search(endpoint, scenario, *ledger, req, res);
            });
    }
    server.Get(
        "/account", [&scenario, ledger](const httplib::Request& req, httplib::Response& res) {
            const auto config = service_config(scenario, "serper");
            if (!key_accepted(req, config, res)) return;
            // balance_of does not lock by itself. The floor at 0 covers a "balance" setting
            // lowered below what is already spent: 3 with 5 spent would otherwise report -2.
            std::lock_guard lock(ledger->mutex);
            send_json(res, 200,
                      {{"balance", std::max(0LL, balance_of(config, *ledger))}, {"rateLimit", 50}});
        });
}

}  // namespace fakes
