/*
 * Writes sales material for a list of companies: an analysis, a call memo and draft messages from
 * a language model. run_generate prepares the configuration and writer once, then handles the
 * companies one by one, reading a site first when no excerpt is stored. Transactions are committed
 * before the slow site and model calls, and the company is loaded again afterwards so that edits
 * made meanwhile survive. Progress is committed per company, so an interrupted job keeps what it
 * has finished.
 */
#include "app/pipelines/generation.hpp"

#include <SQLiteCpp/Statement.h>

#include "app/access/activity_log.hpp"
#include "app/db/records/email_source.hpp"
#include "app/db/records/message.hpp"
#include "app/db/stamps.hpp"
#include "app/pipelines/job_environment.hpp"
#include "app/pipelines/job_runner.hpp"
#include "app/pipelines/lead_mapping.hpp"
#include "app/pipelines/usage_sink.hpp"
#include "app/services/credentials/credential_store.hpp"
#include "leadgen/net/http_session.hpp"
#include "leadgen/scrape/web_scraper.hpp"
#include "leadgen/text/utf8.hpp"

namespace kovanta {

namespace {

// A missing key and a value that is not a string both come back as an empty string, so model
// output with gaps does not throw.
std::string field(const nlohmann::ordered_json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

db::Message draft(const db::Company& company, const char* channel, const std::string& to,
                  const std::string& subject, const std::string& body,
                  const std::string& profile_id) {
    db::Message m;
    m.id = new_id();
    m.tenant_id = company.tenant_id;
    m.company_id = company.id;
    m.channel = channel;
    m.to = to;
    m.subject = subject;
    m.body = body;
    m.profile_id = profile_id;
    // Each draft gets its own token, so the email and form drafts of one company do not share one.
    m.unsubscribe_token = new_uuid_hex();
    return m;
}

// A fresh reading of the company's site stored on it, in the caller's transaction: only what the
// site says is written; the numbers only when it has none.
void store_site_reading(db::UnitOfWork& uow, db::Company& company,
                        const leadgen::ScrapeResult& scraped) {
    // The site was read outside a transaction, so the row is loaded again; if it no longer exists,
    // nothing is stored.
    auto fresh = db::find_company(uow.db(), company.tenant_id, company.id);
    if (!fresh) return;
    fresh->url = scraped.url;
    fresh->site_title = scraped.title;
    fresh->site_excerpt = scraped.text_excerpt;
    fresh->sales_refusal = scraped.sales_refusal;
    fresh->faxes = scraped.fax_numbers;
    fresh->emails = scraped.emails;
    fresh->forms = scraped.contact_form_urls;
    // Decided before the phones are filled in, because the same answer later selects whether that
    // column is written. Existing numbers are never replaced by the site's.
    const bool numbers = fresh->phones.empty();
    if (numbers) fresh->phones = scraped.phone_numbers;
    using C = db::CompanyColumn;
    // Naming the columns limits the write to the site's fields, leaving the rest of the row alone.
    db::update_company_columns(uow.db(), *fresh,
                               {C::kUrl, C::kSiteTitle, C::kSiteExcerpt, C::kSalesRefusal,
                                C::kFaxes, C::kEmails, C::kForms});
    if (numbers) db::update_company_columns(uow.db(), *fresh, {C::kPhones});
    db::record_email_sources(uow.db(), fresh->tenant_id, fresh->id, scraped.emails,
                             scraped.email_pages, now_str());
    // The caller goes on with the stored state, including the new excerpt that decides whether
    // generation is skipped.
    company = std::move(*fresh);
}

}  // namespace

std::optional<Writer> build_writer(const leadgen::AppConfig& config, leadgen::UsageTracker& tracker,
                                   const nlohmann::ordered_json& my_company) {
    if (config.secrets.gemini_api_key.empty()) return std::nullopt;
    Writer w;
    // The client sits on the heap, so its address stays the same when the Writer is moved out to
    // the caller; the message writer below is built on that object.
    w.client = std::make_unique<leadgen::GeminiClient>(
        std::make_shared<leadgen::HttpSession>(leadgen::create_session(leadgen::kApiUserAgent)),
        config.secrets.gemini_api_key, config.generation.model,
        leadgen::gemini_options(config.generation, &tracker));
    w.writer = std::make_unique<leadgen::MessageWriter>(*w.client, my_company, config.generation);
    return w;
}

int save_generation(db::UnitOfWork& uow, db::Company& company,
                    const leadgen::GenerationResult& result, const std::string& profile_id) {
    company.analysis = analysis_out(result.analysis);
    company.call_memo = memo_out(result.messages);
    db::update_company_columns(uow.db(), company,
                               {db::CompanyColumn::kAnalysis, db::CompanyColumn::kCallMemo});
    // Only messages still in draft state are replaced; those in other states stay. This runs
    // before the skip check, so a company whose messages are skipped loses its old drafts too.
    SQLite::Statement drop(uow.db(),
                           "DELETE FROM messages WHERE company_id = ? AND status = '下書き'");
    drop.bind(1, company.id);
    drop.exec();
    if (!result.messages_skipped_reason.empty()) return 0;

    int added = 0;
    const auto email_body = field(result.messages, "email_body");
    // A draft needs both an address and a body. A company with two emails, no form and both texts
    // generated gets one draft, to the first email.
    if (!company.emails.empty() && !email_body.empty()) {
        db::insert_message(uow.db(),
                           draft(company, "email", company.emails.front(),
                                 field(result.messages, "email_subject"), email_body, profile_id));
        ++added;
    }
    const auto form_body = field(result.messages, "form_body");
    if (!company.forms.empty() && !form_body.empty()) {
        db::insert_message(uow.db(),
                           draft(company, "form", company.forms.front(),
                                 field(result.messages, "form_subject"), form_body, profile_id));
        ++added;
    }
    return added;
}

void generate_for(db::UnitOfWork& uow, leadgen::MessageWriter& writer, db::Company& company,
                  const std::string& profile_id, const std::string& user,
                  const JobEnvironment& environment) {
    const auto result = writer.generate(lead_from_company(company));
    // Checked before anything is stored, so an interruption during the model call leaves the
    // company's previous results untouched.
    check_interrupted(environment);
    // The user may have worked on the company while the model wrote: the result is stored on the
    // company as it is now.
    auto fresh = db::find_company(uow.db(), company.tenant_id, company.id);
    if (!fresh) return;
    company = std::move(*fresh);
    if (!result.success) {
        // The failure is logged and not thrown, so the remaining companies of the job still get
        // their turn. The error text is shortened without cutting through a UTF-8 character.
        log_activity(uow, company.tenant_id, company.id, "AI生成",
                     "生成に失敗: " + leadgen::utf8_prefix(result.error, 200), user);
        return;
    }
    const int drafts = save_generation(uow, company, result, profile_id);
    log_activity(uow, company.tenant_id, company.id, "AI生成",
                 result.messages_skipped_reason.empty()
                     ? "企業分析・架電メモ・下書き" + std::to_string(drafts) + "件を生成"
                     : std::string("架電メモのみ生成（営業お断り表記あり）"),
                 user);
}

void run_generate(db::UnitOfWork& uow, db::Job& job, const JobParams& params,
                  const db::Tenant& tenant, const JobEnvironment& environment) {
    const auto config = runtime_config(uow, environment.secrets, environment.base_config, tenant);
    leadgen::UsageTracker tracker(config.pricing);
    // Bound to both the job and the tracker, so usage recorded by the model calls can be written
    // out after each company.
    UsageSink sink(job, tracker);

    const auto profile = job_profile(uow, job, params);
    if (!profile) throw std::runtime_error("提案内容（自社サービス）が登録されていません");
    const auto owner = job_owner(uow, job, params);
    // The sender's name comes from the job's owner when one is found, otherwise from the user name
    // stored on the job.
    auto writer = build_writer(config, tracker,
                               my_company_config(tenant, *profile, owner ? owner->name : job.user));
    if (!writer) throw std::runtime_error("Gemini のAPIキーが未登録です（設定 → 外部サービス）");
    leadgen::WebScraper scraper(config.scraper);

    // Parameters of another type give an empty list, so the job ends with a total of zero instead
    // of failing.
    const auto* generation = std::get_if<GenerationParams>(&params.source);
    const std::vector<std::string> ids =
        generation ? generation->company_ids : std::vector<std::string>{};
    job.total = static_cast<long long>(ids.size());
    db::update_job_progress(uow.db(), job);
    uow.commit();

    for (const auto& id : ids) {
        check_stop(uow, job, tenant, environment);
        // Counted before the lookup, so a company that no longer exists still moves the progress
        // forward.
        ++job.processed;
        db::update_job_progress(uow.db(), job);
        auto company = db::find_company(uow.db(), tenant.id, id);
        uow.commit();  // no transaction while the site is read or the model writes
        if (!company) continue;

        // A stored excerpt is reused; the site is read only when the company has an address and no
        // excerpt yet.
        if (!company->url.empty() && company->site_excerpt.empty()) {
            const auto scraped = scraper.scrape(company->url);
            check_interrupted(environment);
            store_site_reading(uow, *company, scraped);
            uow.commit();
        }
        // Also reached when the reading above produced no text. Unless the settings allow
        // generating without site content, the company is logged as skipped and no model call is
        // made.
        if (company->site_excerpt.empty() && !config.generation.generate_without_url) {
            log_activity(uow, tenant.id, company->id, "AI生成",
                         "公式サイトの内容が無いため生成をスキップ", job.user);
        } else {
            generate_for(uow, *writer->writer, *company, profile->id, job.user, environment);
        }
        // Runs on the skip path as well, and shares the commit below with the progress update.
        sink.flush(uow, &*company);
        // Counts companies that were handled, including skipped and failed ones. With three ids of
        // which one is not found, processed ends at 3 and found at 2.
        ++job.found;
        db::update_job_progress(uow.db(), job);
        uow.commit();
    }
}

}  // namespace kovanta
