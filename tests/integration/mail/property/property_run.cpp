/*
 * Keeps a real system and a model of it in step, one random operation at a time. Each operation
 * reports through its OpContext what the step may or must do; the loop then gives newly captured
 * mail to the model and compares the stored messages with it. The simulated clock moves only when
 * an operation changes context.now. Findings collect in the model and are taken once per step, so
 * one report can name several broken rules.
 */
#include "property/property_run.hpp"

#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "property/captured_mail.hpp"
#include "property/outreach_ops.hpp"

namespace itest::property {

namespace {

using namespace std::chrono;

constexpr std::size_t kTraceLength = 40;

// A Monday morning well after any wall clock the run meets: an approval "now" stamps the wall
// clock, so such mail is due at once, as it is for the user.
kovanta::LocalMoment start_of_run() {
    // The first Monday of January 2036 is the 7th, so the run starts at 2036-01-07 08:30.
    return local_days{year{2036} / January / Monday[1]} + hours(8) + minutes(30);
}

std::string failure_report(std::uint64_t seed, long long index,
                           const std::deque<std::string>& trace,
                           const std::vector<std::string>& findings) {
    std::ostringstream out;
    // The index counts from zero while the variable is a number of operations: a failure at op
    // #1213 needs 1214 operations to come up again.
    out << "outreach property failed: seed " << seed << ", op #" << index
        << " (replay: KOVANTA_PROPERTY_SEED=" << seed << " KOVANTA_PROPERTY_OPS=" << index + 1
        << ")\n";
    for (const auto& finding : findings) out << "  ✗ " << finding << "\n";
    out << "last operations:\n";
    for (const auto& line : trace) out << "  " << line << "\n";
    return out.str();
}

}  // namespace

RunFigures run_outreach_property(std::uint64_t seed, long long ops, std::ostream& progress) {
    const auto started = steady_clock::now();
    std::mt19937_64 rng(seed);
    // The queue's pauses come from their own stream, so adding an op kind leaves them alone.
    std::mt19937_64 pauses(seed ^ 0x9e3779b97f4a7c15ULL);
    // Holds the latest pause the queue drew, so the model can work out the same next send time
    // without asking the queue. It is declared before the system because the callback keeps a
    // reference to it.
    long long last_pause = 0;
    OutreachSystem system([&pauses, &last_pause](long long lo, long long hi) {
        last_pause = std::uniform_int_distribution<long long>(lo, hi)(pauses);
        return last_pause;
    });
    CapturedMailReader reader(system.smtp_log(), system.folder().maildir());
    OutreachModel model;
    set_up_tenant(system, model);
    const auto& table = outreach_ops();
    std::vector<int> weights;
    for (const auto& op : table) weights.push_back(op.weight);
    // The drawn number is an index into the table, so the weights must stay in table order.
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());

    RunFigures figures;
    std::deque<std::string> trace;
    kovanta::LocalMoment now = start_of_run();
    for (long long index = 0; index < ops; ++index) {
        const auto& op = table[pick(rng)];
        OpContext context{system, model, rng, now, "", false, false, false, std::nullopt};
        // An exception out of the system under test is a finding like any other: it is reported
        // with the seed and the operations that led to it.
        try {
            op.run(context);
        } catch (const std::exception& e) {
            // The checks below still run after a throw, so mail that left before the exception is
            // counted in this step.
            model.fail(std::string("the operation threw: ") + e.what());
        }
        now = context.now;
        trace.push_back("#" + std::to_string(index) + " " + op.name + ": " + context.note);
        if (trace.size() > kTraceLength) trace.pop_front();

        // The reader is emptied in every step, even when no mail is expected, so a stray mail is
        // blamed on the operation that caused it.
        const auto captured = reader.take_new();
        model.count_check();
        // A send pass may deliver one mail and other operations none, so two mails in a pass fail
        // just as one mail after an edit does.
        if (captured.size() > (context.may_capture ? 1u : 0u)) {
            model.fail(std::to_string(captured.size()) + " mails captured in one step");
        }
        for (const auto& mail : captured) {
            model.on_captured(mail, now);
            // With a pass at 09:00:00 and a drawn pause of 90 seconds, the model expects no
            // further send before 09:01:30.
            model.next_send = now + seconds(last_pause);
        }
        // Captures go in first, so the model already knows what left when it judges the stored
        // statuses.
        const int stopped = model.reconcile(system.messages(), context.worker_ran);
        model.count_check();
        if (context.must_act && captured.empty() && stopped == 0) {
            model.fail(
                "the send pass neither sent nor stopped a mail, though one was due and "
                "every rule allowed it");
        }
        if (context.cut_off) {
            model.cut_off_pending.insert(*context.cut_off);
            ++figures.kills;
        }
        if (context.worker_ran && model.paused) ++figures.held_passes;
        // Set before the findings are looked at, so the failing operation is included in the
        // count.
        figures.operations = index + 1;
        if (auto findings = model.take_findings(); !findings.empty()) {
            figures.failure = failure_report(seed, index, trace, findings);
            break;
        }
        if ((index + 1) % 2000 == 0) {
            progress << "  " << index + 1 << " ops, " << model.captures.size() << " mails\n"
                     << std::flush;
        }
    }
    std::map<std::string, int> stages;
    for (const auto& m : model.messages) ++stages[stage_name(m.stage)];
    progress << "  messages by stage:";
    for (const auto& [stage, count] : stages) progress << " " << stage << " " << count;
    progress << "\n";
    figures.captured = static_cast<long long>(model.captures.size());
    figures.checks = model.checks();
    figures.seconds = duration<double>(steady_clock::now() - started).count();
    return figures;
}

}  // namespace itest::property
