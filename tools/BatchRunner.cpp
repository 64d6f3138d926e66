/*
 * Runs a piece of work for each item on several threads and reports each result as it comes in,
 * with a progress bar on a terminal and plain lines elsewhere. The workers in RunBatch draw item
 * indexes from one atomic counter. A mutex guards both the summary and the report, so the report
 * classes need no locking of their own. OutputClashes finds items that would write to the same
 * file.
 */
#include "BatchRunner.h"

#include "TerminalText.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qmo {

namespace {
void PrintNotes(std::FILE* out, const std::string& item, const BatchOutcome& o) {
    const std::string name = qmotool::ForTerminal(item, out);
    for (const std::string& w : o.warnings)
        std::fprintf(out, "warning: %s: %s\n", name.c_str(), qmotool::ForTerminal(w, out).c_str());
    if (!o.ok) std::fprintf(out, "failed %s: %s\n", name.c_str(), qmotool::ForTerminal(o.error, out).c_str());
}
}  // namespace

void ProgressBarReport::Finished(const std::string& item, const BatchOutcome& o, size_t done, size_t total) {
    constexpr size_t kWidth = 30;
    std::fputs("\r\033[K", out_);  // the bar's line goes; notes are printed where it stood
    PrintNotes(out_, item, o);
    // Rounds down, so the bar is full only at the end: 1 of 4 fills 7 of 30. A total of 0 counts
    // as full and avoids the division.
    const size_t filled = total ? done * kWidth / total : kWidth;
    std::fprintf(out_, "[%s%s] %zu/%zu %s", std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(),
                 done, total, qmotool::Escaped(item).c_str());
    std::fflush(out_);
}

void ProgressBarReport::End() {
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
}

void PlainLineReport::Finished(const std::string& item, const BatchOutcome& o, size_t, size_t) {
    PrintNotes(out_, item, o);
    if (o.ok) std::fprintf(out_, "ok %s%s\n", item.c_str(), o.detail.empty() ? "" : (" " + o.detail).c_str());
    std::fflush(out_);
}

std::unique_ptr<BatchReport> ReportFor(std::FILE* out) {
    if (qmo::IsTerminal(out)) return std::make_unique<ProgressBarReport>(out);
    return std::make_unique<PlainLineReport>(out);
}

// The result runs parallel to outputs, with an empty string where there is no clash. Names are
// compared in ASCII lower case, so Ship.x and ship.x clash. emplace keeps the first index, so a
// third item with the same output also names the first.
std::vector<std::string> OutputClashes(const std::vector<std::string>& items, const std::vector<std::string>& outputs) {
    std::vector<std::string> clashes(outputs.size());
    std::map<std::string, size_t> first;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const auto [it, fresh] = first.emplace(AsciiLower(outputs[i]), i);
        if (!fresh) clashes[i] = outputs[i] + " is the output of " + items[it->second] + " already";
    }
    return clashes;
}

int DefaultJobs() { return UsableCores(); }

BatchSummary RunBatch(const std::vector<std::string>& items, int jobs,
                      const std::function<BatchOutcome(size_t)>& work, BatchReport& report) {
    BatchSummary summary;
    std::atomic<size_t> next {0};
    std::mutex reportMutex;
    auto worker = [&] {
        // Each index is handed out once. work runs outside the lock, so calls for different items
        // may overlap.
        for (size_t i = next++; i < items.size(); i = next++) {
            BatchOutcome o;
            try {
                o = work(i);
            } catch (const std::exception& e) {
                o.ok = false;
                o.error = MessageOf(e);
            }
            // Counting and reporting share one lock, so the done count reaches the report as 1, 2,
            // 3 without gaps.
            const std::lock_guard lock(reportMutex);
            (o.ok ? summary.succeeded : summary.failed)++;
            report.Finished(items[i], o, summary.succeeded + summary.failed, items.size());
        }
    };
    // At least one thread and no more than there are items: 8 jobs for 3 items give 3, and 0 jobs
    // give 1.
    const size_t threads = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), std::max<size_t>(items.size(), 1));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    report.End();
    return summary;
}

}  // namespace qmo
