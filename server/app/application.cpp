/*
 * Assembles the server and runs its life cycle. The constructor wires settings, pool, routes and
 * worker steps; startup then prepares the database and starts the worker, bind opens the port
 * behind the request gate, and serve blocks until stop. Jobs and pauses are given the worker's
 * stopping flag, which is how a stop reaches work in progress.
 */
#include "app/application.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/access/account.hpp"
#include "app/db/schema.hpp"
#include "app/db/unit_of_work.hpp"
#include "app/demo/demo.hpp"
#include "app/http/cors.hpp"
#include "app/http/request_gate.hpp"
#include "app/http/router.hpp"
#include "app/jobs/csv_upload.hpp"
#include "app/pipelines/job_runner.hpp"
#include "app/routers/core.hpp"
#include "app/routers/export.hpp"
#include "app/routers/jobs.hpp"
#include "app/routers/mail.hpp"
#include "app/routers/meta.hpp"
#include "app/routers/oauth.hpp"
#include "app/routers/settings.hpp"
#include "app/services/bounces/bounce_schedule.hpp"
#include "app/services/send_queue/send_step.hpp"
#include "leadgen/config/load_config.hpp"
#include "leadgen/net/abort.hpp"
#include "leadgen/net/sleep.hpp"
#include "platform/environment.hpp"

namespace kovanta {

namespace {

// Only "true" in any letter case asks for the data; "1" and "yes" do not.
bool seed_demo_requested() {
    auto value = platform::get_env("SEED_DEMO").value_or("");
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value == "true";
}

// cpp-httplib's default lets a second process bind the same port (SO_REUSEPORT) and take over
// part of the traffic; a second server must fail to start instead.
void exclusive_port(socket_t sock) {
    int yes = 1;
    // Windows has its own option for an exclusive port; SO_REUSEADDR there would allow sharing.
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
#else
    // On Linux this lets a restarted server bind while old connections are in TIME_WAIT, yet two
    // servers still cannot listen on the port together.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

// The shipped base configuration; the server takes keys from its own store, never from the
// environment or an environment file.
leadgen::AppConfig load_base_config() {
    const auto no_environment = [](const std::string&) -> std::optional<std::string> {
        return std::nullopt;
    };
    const auto file = resource_dir() / "config.yaml";
    return leadgen::load_config(file, std::filesystem::path(), no_environment);
}

// A pause that ends early once `stopping` is set, so a job between two pages lets the server end.
void pause_unless_stopping(double seconds, const std::atomic<bool>& stopping) {
    using namespace std::chrono;
    // A negative pause counts as zero, and the steady clock keeps changes of the system time from
    // stretching the wait.
    const auto until = steady_clock::now() + duration_cast<steady_clock::duration>(
                                                 duration<double>(std::max(seconds, 0.0)));
    while (!stopping) {
        const auto left = until - steady_clock::now();
        if (left <= steady_clock::duration::zero()) return;
        // Slices of at most 50 ms limit how long a stop goes unnoticed: 120 ms are slept as about
        // 50, 50 and 20.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, milliseconds(50)));
    }
}

}  // namespace

Application::Application(Settings settings)
    : settings_(std::move(settings)),
      base_config_(load_base_config()),
      secrets_(secret_box(settings_)),
      pool_(database_path(settings_)),
      context_{settings_, base_config_, secrets_, pool_},
      worker_(pool_, std::chrono::milliseconds(
                         static_cast<long long>(settings_.worker_interval_seconds * 1000))) {
    // The server takes ownership of the queue and deletes it, hence the plain new.
    http_.new_task_queue = [] { return new httplib::ThreadPool(kRequestThreads); };
    http_.set_tcp_nodelay(true);
    http_.set_socket_options(exclusive_port);
    http_.set_keep_alive_max_count(1000);
    mount_routes();
    WorkerSteps steps;
    // The environment holds a pointer to the worker's stopping flag, so a running job can notice a
    // stop.
    steps.run_job = [environment = JobEnvironment{secrets_, base_config_, &worker_.stopping()}](
                        db::UnitOfWork& uow, db::Job& job) { run_job(uow, job, environment); };
    steps.send_queue =
        make_send_step(settings_.mail_dry_run, secrets_, settings_.mail_stall_timeout);
    steps.bounce_check = bounces::make_bounce_step(
        settings_.mail_dry_run, secrets_,
        mail::imap_factory({settings_.mail_stall_timeout, settings_.imap_command_deadline}));
    worker_.set_steps(std::move(steps));
    // This function is shared by the whole process and refers to worker_, so the destructor has to
    // clear it.
    leadgen::set_sleep_function([&stopping = worker_.stopping()](double seconds) {
        pause_unless_stopping(seconds, stopping);
    });
}

Application::~Application() {
    // The worker ends first, since a job still running could be inside the sleep function that is
    // cleared next.
    worker_.stop();
    leadgen::set_sleep_function({});
}

void Application::mount_routes() {
    // bind hands this handler to the request gate, so the routes have to be mounted before bind
    // runs.
    preflight_ = install_cors(http_, settings_.cors_origins);
    install_fallback_answers(http_);
    Router router(http_, pool_, settings_.local_token);
    mount_core(router, context_);
    mount_export(router, context_);
    mount_jobs(router);
    mount_settings(router, context_);
    mount_mail(router, context_);
    mount_meta(router, settings_);
    mount_oauth(router, context_);
}

void Application::startup() {
    {
        // The inner scope gives up this connection before the unit of work below takes its own.
        auto connection = pool_.acquire();
        db::create_schema(*connection);
        // Runs after create_schema, because columns can only be added to tables that exist.
        db::ensure_columns(*connection);
    }
    {
        db::UnitOfWork uow(pool_, db::UnitOfWork::Mode::kWrite);
        // Demonstration data goes in first, so ensure_account uses a seeded tenant and user if
        // there are any and creates only what is missing.
        if (seed_demo_requested()) seed_demo(uow);
        ensure_account(uow);
        uow.commit();
    }
    if (settings_.mail_dry_run) {
        spdlog::warn("MAIL_DRY_RUN が有効です（メールは実際には送信されません）");
    }
    // The worker starts last, once the schema and the account are in place.
    if (settings_.worker_enabled) worker_.start();
}

bool Application::bind(int port) {
    GateRules rules;
    rules.port = port;
    rules.token = settings_.local_token;
    rules.preflight = preflight_;
    rules.upload_path = "/api/jobs/csv";
    // The extra allowance is for the form around the file, so the limit on the body is higher than
    // the one on the file.
    rules.upload_max_bytes = kUploadMaxBytes + kUploadFormOverhead;
    rules.upload_too_large = kUploadTooLarge;
    rules.body_max_bytes = kBodyMaxBytes;
    install_request_gate(http_, std::move(rules));
    return http_.bind_to_port("127.0.0.1", port);
}

void Application::serve() {
    // A stop that came before this point skips listening; otherwise the call blocks until the HTTP
    // server ends.
    if (!stop_requested_) http_.listen_after_bind();
    // Also reached when listening ends without stop(), so the worker is told to stop in that case
    // too.
    worker_.stop();
    // Set last, so whoever reads true knows that serve() has finished with the worker.
    finished_serving_ = true;
}

void Application::stop() {
    // Set before anything else, so a serve() that has not yet checked the flag returns without
    // listening.
    stop_requested_ = true;
    // A running job ends now rather than after its last lead, and no slow site or model holds it.
    worker_.stop();
    leadgen::abort_outbound_calls();
    http_.stop();
}

}  // namespace kovanta
