#pragma once
// Runs one piece of work per item, a number of them at once, and reports each as it
// ends: a progress bar when the report goes to a terminal, a plain line per item
// otherwise. One failed item does not stop the others.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qmo {

struct BatchOutcome {
    bool ok = true;
    std::string error;                  // the failure's message
    std::vector<std::string> warnings;  // shown with the item, not interleaved with others
    std::string detail;                 // what a plain line says of a success ("-> out/ship.glb")
};

struct BatchSummary {
    size_t succeeded = 0;
    size_t failed = 0;
};

class BatchReport {
public:
    virtual ~BatchReport() = default;
    // Called once per finished item, one call at a time, `done` counting this one.
    virtual void Finished(const std::string& item, const BatchOutcome& outcome, size_t done, size_t total) = 0;
    virtual void End() {}
};

// "\r[#####.....]  12/64  name" redrawn in place; failures and warnings above it.
class ProgressBarReport : public BatchReport {
public:
    explicit ProgressBarReport(std::FILE* out) : out_(out) {}
    void Finished(const std::string& item, const BatchOutcome& outcome, size_t done, size_t total) override;
    void End() override;

private:
    std::FILE* out_;
};

// One line per item: "ok NAME -> OUT", "failed NAME: error", "warning: NAME: text".
class PlainLineReport : public BatchReport {
public:
    explicit PlainLineReport(std::FILE* out) : out_(out) {}
    void Finished(const std::string& item, const BatchOutcome& outcome, size_t done, size_t total) override;

private:
    std::FILE* out_;
};

// The bar on a terminal, plain lines otherwise.
std::unique_ptr<BatchReport> ReportFor(std::FILE* out);

// The number of jobs when none is asked for: one per core.
int DefaultJobs();

// Two items of a batch must not write one file: for each output, an error naming the
// earlier item that has it (ASCII case ignored, as output paths resolve), or empty.
std::vector<std::string> OutputClashes(const std::vector<std::string>& items, const std::vector<std::string>& outputs);

// Runs work(i) for every item on `jobs` threads (at least 1). An exception escaping
// work counts as a failure with its message.
BatchSummary RunBatch(const std::vector<std::string>& items, int jobs,
                      const std::function<BatchOutcome(size_t)>& work, BatchReport& report);

}  // namespace qmo
