#include "app/ModelList.h"

#include "platform/Paths.h"

#include <QByteArray>
#include <QCollator>
#include <QStringDecoder>

#include <algorithm>
#include <numeric>

namespace qmo {

QString LegibleName(const std::string& bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
#ifdef _WIN32
    QStringDecoder local(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);  // the names are UTF-8 there
#else
    QStringDecoder local(QStringDecoder::System, QStringDecoder::Flag::Stateless);
#endif
    QString text = local(view);
    if (!local.hasError()) return text;
    QStringDecoder windows("windows-1252");
    return windows.isValid() ? QString(windows(view)) : QString::fromLatin1(view);
}

std::vector<ModelListEntry> SortedModelList(const std::vector<std::string>& names) {
    std::vector<ModelListEntry> entries;
    entries.reserve(names.size());
    for (const std::string& n : names) {
        std::string lower = AsciiLower(n);
        QString text = LegibleName(lower);
        entries.push_back({std::move(lower), std::move(text), n});
    }
    const QCollator collator;
#ifdef _WIN32
    // Qt's Windows sort keys are LCMapStringEx's bytes in a QString twice their length,
    // the rest uninitialised: equal names compare unequal at random. Compare the texts.
    const auto collate = [&](size_t a, size_t b) { return collator.compare(entries[a].text, entries[b].text); };
#else
    // One sort key per name, then one sort: no collation work per comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const ModelListEntry& e : entries) keys.push_back(collator.sortKey(e.text));
    const auto collate = [&](size_t a, size_t b) { return keys[a].compare(keys[b]); };
#endif
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t {0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int c = collate(a, b);
        if (c != 0) return c < 0;
        if (entries[a].name != entries[b].name) return entries[a].name < entries[b].name;
        return entries[a].file < entries[b].file;
    });
    std::vector<ModelListEntry> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order) sorted.push_back(std::move(entries[i]));
    return sorted;
}

}  // namespace qmo
