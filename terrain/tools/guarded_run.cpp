/*
 * Runs one change of the terrain so that it either completes or is taken back. guarded_run handles
 * the control and its observer around the change, and checked_change does the work between: it
 * sets up the safeguard, turns away a confinement that can't be applied, makes the change,
 * confines it and checks the heights. While the change runs, the control can reach the
 * confinement, the earlier heights and a cache of weights, which the final confine reuses if it
 * was filled.
 */
#include "terrain/tools/guarded_run.h"

#include <new>
#include <string>

#include "terrain/not_enough_memory.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/run_safeguard.h"

namespace terraintool
{

namespace
{

// Tells the control, for the while it lives, of the confined run in progress,
// and keeps what the run's confines share.
class confined_run
{
  public:
    // Without a confinement the control is left out too, so both the constructor and the
    // destructor do nothing.
    confined_run(run_control *control, const run_confinement *confinement, const float *before)
        : control_(confinement ? control : nullptr)
    {
        if (control_)
            control_->set_confined_run(confinement, before, &kept_);
    }
    // Withdraws the pointers while kept_ still exists, as members are destroyed only after this
    // body. Otherwise the control would hold a dangling cache.
    ~confined_run()
    {
        if (control_)
            control_->set_confined_run(nullptr, nullptr, nullptr);
    }
    // A copy would withdraw the control's pointers a second time, perhaps while the first object
    // still needs them.
    confined_run(const confined_run &) = delete;
    confined_run &operator=(const confined_run &) = delete;

    // The run's own confine, at its end: from what the copies shown of it
    // kept, if they kept anything; a run nobody watched keeps nothing, for
    // the whole map's weights would cost more than those of what it changed.
    void confine(const run_confinement &confinement, const float *before, terrainutil::heightfield &hf)
    {
        if (kept_.in_use())
            confinement.confine(before, hf, kept_);
        else
            confinement.confine(before, hf);
    }

  private:
    run_control *control_;
    confine_cache kept_;
};

void checked_change(run_control *control, const run_names &names, terrainutil::heightfield &hf, run_observer *observer,
                    const std::function<void()> &change)
{
    // Has to exist before the change, because it supplies the earlier heights that confining and
    // restoring need.
    run_safeguard guard(hf, observer);
    const run_confinement *confinement = control ? control->confinement() : nullptr;
    // An inactive confinement counts as none from here on, so the checks below see a single null
    // case.
    if (confinement && !confinement->active())
        confinement = nullptr;
    if (confinement && !confinement->refusal().empty()) {
        refuse_run(names.reporter, confinement->refusal() + "; nothing changed");
        return;
    }
    if (confinement && !guard.before()) {
        refuse_run(names.reporter, "not enough memory to keep the terrain for the mask; nothing changed");
        return;
    }
    std::string failure;
    try {
        // Lives inside the try block, so an exception withdraws it from the control before a catch
        // block runs and the terrain is restored.
        confined_run shown(control, confinement, guard.before());
        change();
        if (confinement && !stop_requested(control))
            shown.confine(*confinement, guard.before(), hf);
    } catch (const terrainutil::not_enough_memory &e) {
        failure = std::string("not enough memory for ") + e.purpose();
    } catch (const std::bad_alloc &) {
        failure = "not enough memory for the run";
    }
    // Skipped after a failure, which is restored anyway, and after a stop.
    if (failure.empty() && !stop_requested(control) && guard.left_non_finite(hf))
        failure = std::string(names.amount) + " left heights that are not finite";
    // The ending tells whether restoring worked. If maximum-change is the amount, the line reads
    // "maximum-change left heights that are not finite; the terrain is as it was".
    if (!failure.empty())
        refuse_run(names.reporter, failure + (guard.restore(hf) ? "; the terrain is as it was"
                                                                : "; the terrain could not be put back"));
}

} // namespace

void guarded_run(run_control *control, const run_names &names, terrainutil::heightfield &hf,
                 const std::function<void()> &change)
{
    run_observer *observer = nullptr;
    if (control) {
        // The run starts afresh before the observer hears of it. The observer is also told of the
        // end when the change was refused or taken back, so its two calls stay paired, and the
        // control's run_ended comes last.
        control->start_run();
        observer = control->observer();
        if (observer)
            observer->run_starting(names.observed, hf);
    }
    checked_change(control, names, hf, observer, change);
    if (observer)
        observer->run_finished(names.observed, hf, stop_requested(control));
    if (control)
        control->run_ended(hf);
}

} // namespace terraintool
