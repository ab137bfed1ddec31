#pragma once
// The operations of the outreach property run, as one table of (weight, name, operation). An
// operation acts on the system the way the user, a re-analysis, the bounce reader, the clock or
// the process supervisor would, and records in the model what it did and what it expects. A new
// kind of event is one more row in outreach_ops().
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "property/outreach_model.hpp"
#include "property/outreach_system.hpp"

namespace itest::property {

struct OpContext {
    OutreachSystem& system;
    OutreachModel& model;
    std::mt19937_64& rng;
    kovanta::LocalMoment now;
    std::string note;                    // what the op did, for the failure report
    bool worker_ran = false;             // a send pass ran: it may stop or end messages
    bool may_capture = false;            // the SMTP server may receive one mail in this step
    bool must_act = false;               // the model says this send pass must send or stop one
    std::optional<std::size_t> cut_off;  // the message whose send a kill cut off
};

struct WeightedOp {
    int weight;
    const char* name;
    void (*run)(OpContext&);
};

const std::vector<WeightedOp>& outreach_ops();

// Stores the model's starting rules and sender details on the tenant.
void set_up_tenant(OutreachSystem& system, const OutreachModel& model);

}  // namespace itest::property
