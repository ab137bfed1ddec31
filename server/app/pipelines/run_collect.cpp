#include "app/pipelines/run_collect.hpp"

#include <spdlog/spdlog.h>

#include "app/access/activity_log.hpp"
#include "app/db/records/email_source.hpp"
#include "app/db/stamps.hpp"
#include "app/pipelines/collect_leads.hpp"
#include "app/pipelines/generation.hpp"
#include "app/pipelines/job_runner.hpp"
#include "app/pipelines/lead_mapping.hpp"
#include "app/pipelines/usage_sink.hpp"
#include "app/services/credentials/credential_store.hpp"
#include "app/services/dedup/dedup_index.hpp"
#include "leadgen/enrich/enrich_lead.hpp"
#include "leadgen/llm/llm_error.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/search/create_provider.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

// Generation inside a collection: a fatal model error ends generation for the rest of the job, an
// ordinary one is logged on the company.
void generate_collected(db::UnitOfWork& uow, db::Job& job, std::optional<Writer>& writer,
                        db::Company& company, const std::string& profile_id,
                        const JobEnvironment& environment) {
    try {
        generate_for(uow, *writer->writer, company, profile_id, kSystemUser, environment);
    } catch (const leadgen::LlmFatalError& e) {
        job.error = "AI生成を停止: " + leadgen::utf8_prefix(e.what(), 200);
        writer.reset();  // the rest of the job collects without generating
    } catch (const leadgen::LlmError& e) {
        check_interrupted(environment);
        log_activity(uow, company.tenant_id, company.id, "AI生成",
                     "生成に失敗: " + leadgen::utf8_prefix(e.what(), 200), kSystemUser);
    }
}

// A company stored by an earlier run of this job whose generation was cut off by the end of the
// process: its lead is known now and would be skipped, so it is finished first and counted once.
void finish_pending(db::UnitOfWork& uow, db::Job& job, const db::Tenant& tenant,
                    std::optional<Writer>& writer, UsageSink& sink, const std::string& profile_id,
                    const JobEnvironment& environment) {
    if (job.pending_company_id.empty()) return;
    auto company = db::find_company(uow.db(), tenant.id, job.pending_company_id);
    uow.commit();
    if (company && writer) generate_collected(uow, job, writer, *company, profile_id, environment);
    job.pending_company_id.clear();
    if (company) {
        sink.flush(uow, &*company);
        ++job.found;
    }
    db::update_job_progress(uow.db(), job);
    uow.commit();
}

}  // namespace

void run_collect(db::UnitOfWork& uow, db::Job& job, const JobParams& params,
                 const db::Tenant& tenant, const JobEnvironment& environment) {
    const auto config = runtime_config(uow, environment.secrets, environment.base_config, tenant);
    leadgen::UsageTracker tracker(config.pricing);
    UsageSink sink(job, tracker);
    const std::string person = job.user.empty() ? kSystemUser : job.user;
    const auto profile = job_profile(uow, job, params);
    const auto owner = job_owner(uow, job, params);
    uow.commit();  // the source's calls take minutes

    auto leads = collect_leads(job.source, params, config, tracker);
    check_interrupted(environment);
    job.total = static_cast<long long>(leads.size());
    // What this run's searches cost, shared by the companies it stores; an earlier run's spend
    // stays with the companies that run stored.
    const double search_cost = sink.flush(uow);
    db::update_job_progress(uow.db(), job);
    uow.commit();

    leadgen::OfficialUrlFinder finder(
        leadgen::create_provider(config.search, config.secrets,
                                 leadgen::create_session(leadgen::kApiUserAgent), &tracker),
        config.search);
    leadgen::WebScraper scraper(config.scraper);
    std::optional<Writer> writer;
    if (params.ai && profile) {
        writer = build_writer(config, tracker,
                              my_company_config(tenant, *profile, owner ? owner->name : person));
    }
    const std::string profile_id = profile ? profile->id : std::string();
    const double share = search_cost / static_cast<double>(leads.empty() ? 1 : leads.size());
    finish_pending(uow, job, tenant, writer, sink, profile_id, environment);
    DedupIndex index(uow, tenant.id);
    const std::string source_label = job.source + "「" + job.condition + "」";
    uow.commit();

    for (auto& lead : leads) {
        check_stop(uow, job, tenant, environment);
        ++job.processed;
        db::update_job_progress(uow.db(), job);
        if (index.known_key(lead)) {
            uow.commit();
            continue;
        }
        auto duplicate = index.find(lead);
        if (!duplicate) {
            uow.commit();  // no transaction while the lead is searched and scraped
            try {
                leadgen::enrich_lead(lead, finder, scraper);
            } catch (const std::exception& e) {
                spdlog::error("解析エラー: {}", lead.name);
                lead.errors.push_back(e.what());
            }
            check_interrupted(environment);
            duplicate = index.find(lead);
        }
        if (duplicate) {
            // Read in this transaction, so the merge writes over nothing the user changed.
            merge_lead(uow, index, *duplicate, lead, source_label);
            db::add_job_company(uow.db(), job, duplicate->company.id);
            ++job.merged;
            sink.flush(uow, &duplicate->company);
            db::update_job_progress(uow.db(), job);
            uow.commit();
            continue;
        }

        auto company = company_from_lead(tenant.id, lead);
        apply_enrichment(company, lead);
        company.id = new_id();
        company.created_at = now_str();
        company.api_cost_jpy = share;
        db::insert_company(uow.db(), company);
        db::add_job_company(uow.db(), job, company.id);
        db::record_email_sources(uow.db(), tenant.id, company.id, lead.emails, lead.email_pages,
                                 company.created_at);
        index.add(company);
        log_activity(uow, tenant.id, company.id, "収集", source_label + "で取得", kSystemUser);

        if (writer && (!company.site_excerpt.empty() || config.generation.generate_without_url)) {
            // The company is stored before the model is asked; should the process end meanwhile,
            // the next run finishes it.
            job.pending_company_id = company.id;
            db::update_job_progress(uow.db(), job);
            uow.commit();
            generate_collected(uow, job, writer, company, profile_id, environment);
            job.pending_company_id.clear();
        }
        sink.flush(uow, &company);
        ++job.found;
        db::update_job_progress(uow.db(), job);
        uow.commit();
    }
}

}  // namespace kovanta
