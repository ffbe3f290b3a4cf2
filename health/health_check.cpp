/*
 * Checks entries layer by layer and stops at the first failure, one entry at a time or many in
 * parallel. checkEntry passes a single Target along: the files layer fills it in and the later
 * layers read it, so their order matters. checkEntries runs checkEntry on a thread pool while the
 * calling thread reports progress. connectFailureDetails reuses checkEntry without its connect and
 * adds a failure the caller already has.
 */
#include "health/health_check.h"

#include "health/health_text.h"
#include "health/layers.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

// Runs a layer and times it.
template <typename Fn>
auto timed(Fn layer)
{
    QElapsedTimer clock;
    clock.start();
    auto check = layer();
    // A layer returns either a Check or an optional one; an empty optional has no time to set and
    // is passed on as it is. The time measured here replaces any the layer set itself.
    if constexpr (std::is_same_v<decltype(check), Check>)
        check.ms = clock.elapsed();
    else if (check)
        check->ms = clock.elapsed();
    return check;
}

} // namespace

Outcome checkEntry(const Entry &entry, const Options &options)
{
    Outcome out{entry.kind, entry.name, entry.ours, {}};
    // A login timeout of 0 or less still gives the layers one second. The deadline starts here,
    // once, so time spent in one layer is lost to the next.
    const int seconds = std::max(entry.config.loginTimeoutSeconds, 1);
    const Deadline deadline{seconds, QDeadlineTimer(seconds * 1000LL)};
    Target target;
    out.checks.append(timed([&] { return filesLayer(entry, *options.files, &target); }));
    if (!out.ok())
        return out;
    if (!target.firebirdClient)
        out.checks.append(timed([&] { return driverLayer(target, *options.files, options.probeProgram, deadline); }));
    if (!out.ok()) {
        // Yields nothing for other kinds of data source. Even when the database answers, the entry
        // stays failed, because the driver's check remains in the list.
        if (const auto database = timed([&] { return firebirdLayer(entry, target, options.probeProgram, deadline); }))
            out.checks.append(*database);
        return out;
    }
    // An empty result means the layer does not apply: no check is recorded and the next layer
    // runs.
    for (const auto &layer : std::initializer_list<std::function<std::optional<Check>()>>{
             [&] { return localLayer(target); }, [&] { return networkLayer(target, deadline); }}) {
        if (const std::optional<Check> check = timed(layer)) {
            out.checks.append(*check);
            if (!out.ok())
                return out;
        }
    }
    if (options.connect)
        out.checks.append(connectLayers(entry, options.probeProgram, deadline));
    return out;
}

QString connectFailureDetails(const Entry &entry, const Registry::Files &files, const QString &driverReason)
{
    const auto read = std::make_shared<const Files>(readFiles(files, std::nullopt));
    // The false turns the connect off, so that the driver's reason given by the caller is the only
    // connect entry.
    Outcome outcome = checkEntry(entry, {read, probeProgram(), false});
    // The window's own attempt, after the layer that explains it.
    outcome.checks.append({u"connect"_s, false, driverReason, 0});
    return layersText(outcome);
}

QList<Outcome> checkEntries(const QList<Entry> &entries, const Options &options, const ProgressFn &progress)
{
    // One slot per entry, each written by its own thread only.
    std::vector<Outcome> outcomes(size_t(entries.size()));
    // When each entry started (invalid: not yet) and whether it is done.
    std::mutex mutex;
    std::vector<QElapsedTimer> started(size_t(entries.size()));
    std::vector<bool> done(size_t(entries.size()), false);
    // Declared after the slots and the mutex, so it is destroyed before the state its threads use.
    QThreadPool pool;
    // Each check mostly waits for a child or a server.
    pool.setMaxThreadCount(std::clamp(int(entries.size()), 1, 128));
    for (qsizetype i = 0; i < entries.size(); ++i)
        pool.start([&, i] {
            {
                const std::lock_guard lock(mutex);
                started[size_t(i)].start();
            }
            Outcome outcome = checkEntry(entries[i], options);
            // The lock is needed for done as well: vector<bool> packs its flags into shared bytes,
            // so threads writing different entries would still collide.
            const std::lock_guard lock(mutex);
            outcomes[size_t(i)] = std::move(outcome);
            done[size_t(i)] = true;
        });
    // Without a progress function the wait is unlimited and the body never runs, so progress is
    // not called while empty.
    while (!pool.waitForDone(progress ? 200 : -1)) {
        Progress now{0, int(entries.size()), {}, 0};
        const std::lock_guard lock(mutex);
        for (size_t i = 0; i < done.size(); ++i) {
            now.done += done[i] ? 1 : 0;
            // The >= lets an entry that has run for 0 ms still be named, as longestMs starts at 0.
            if (!done[i] && started[i].isValid() && started[i].elapsed() >= now.longestMs)
                now = {now.done, now.total, entries[qsizetype(i)].name, started[i].elapsed()};
        }
        progress(now);
    }
    return QList<Outcome>(outcomes.begin(), outcomes.end());
}

} // namespace platform::health
