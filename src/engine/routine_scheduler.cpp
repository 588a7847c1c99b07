/*
 * Keeps routines and delayed calls as tasks in one list and runs the due ones once per phase. Run
 * first kills tasks that lost their owner or, for routines, their active node, then gathers the
 * ready ones, sorts them by wake time and runs them. Killing only marks a task dead and frees what
 * it can; the entry stays in the list until Collect, so loops by index and references to a Task
 * survive a stop made from inside a running body. The armedFrame of a task holds it back until a
 * later frame than the one in which it was last armed.
 */
#include "engine/routine_scheduler.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "engine/behaviour.h"
#include "engine/time.h"

namespace orbrail {

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineScheduler::Task* RoutineScheduler::FindTask(std::uint64_t id) {
    return const_cast<Task*>(std::as_const(*this).FindTask(id));
}

// Ids grow with every task and tasks are only appended or erased, so tasks_ is sorted by id.
const RoutineScheduler::Task* RoutineScheduler::FindTask(std::uint64_t id) const {
    // Ids are incremented before use, so 0 is never given out and stands for the empty handle.
    if (id == 0) return nullptr;
    auto it =
        std::lower_bound(tasks_.begin(), tasks_.end(), id,
                         [](const std::unique_ptr<Task>& t, std::uint64_t x) { return t->id < x; });
    // lower_bound gives the first id not below the one sought: with ids 3, 7 and 9, seeking 8
    // lands on 9, and the comparison turns that into null.
    return it != tasks_.end() && (*it)->id == id ? it->get() : nullptr;
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return {};
    auto task = std::make_unique<Task>();
    task->id = ++nextId_;
    task->seq = ++nextSeq_;
    task->owner = Handle<Behaviour>(&owner);
    task->ownerId = owner.id();
    task->coroutine = routine.Release();
    // Set before the first resume, because the body may await a nested routine at once and that
    // looks up its owner by this id.
    task->coroutine.promise().id = task->id;
    Task* raw = task.get();
    tasks_.push_back(std::move(task));
    // The body runs at once up to its first wait.
    Resume(*raw);
    return RoutineHandle(raw->id);
}

// The running flag stops a coroutine from being resumed while it executes and tells Kill to leave
// its frame alone. After an exception the task is only marked dead; Collect destroys the frame
// later.
void RoutineScheduler::Resume(Task& task) {
    if (task.dead || task.running) return;
    task.running = true;
    try {
        task.coroutine.resume();
    } catch (...) {
        task.running = false;
        task.dead = true;
        throw;
    }
    task.running = false;
    task.armedFrame = Time::frameCount();
    if (task.coroutine.done()) {
        // Resuming a joined routine may finish it too, so a chain of joins unwinds within this one
        // call. Routines joined on one that was stopped instead go on through Ready, in a routine
        // phase.
        const std::uint64_t finished = task.id;
        Kill(task);
        // Routines joined on this one go on at once, as a call returning.
        for (std::size_t i = 0; i < tasks_.size(); ++i) {
            Task& t = *tasks_[i];
            if (!t.dead && !t.running && t.coroutine &&
                t.coroutine.promise().wait.kind == RoutineWait::Kind::Join &&
                t.coroutine.promise().wait.joined == finished && t.owner)
                Resume(t);
        }
    }
}

void RoutineScheduler::Kill(Task& task) {
    task.dead = true;
    task.call = nullptr;
    // A frame that is executing must not be destroyed, so a routine that stops itself runs on to
    // its next suspension and Collect frees it. Otherwise the handle is emptied first, so code
    // re-entering from the frame's destructors cannot destroy it twice.
    if (!task.running && task.coroutine) {
        auto h = std::exchange(task.coroutine, {});
        h.destroy();
    }
}

void RoutineScheduler::Stop(RoutineHandle routine) {
    // Delayed calls have no coroutine, so an id of one is ignored here.
    if (Task* t = FindTask(routine.id()); t != nullptr && t->coroutine) Kill(*t);
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    // By index: killing destroys frames, whose destructors may start routines.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        // Delayed calls of the owner are left in place; CancelInvoke removes those.
        if (!t.dead && t.ownerId == owner.id() && (t.coroutine || t.running) && !t.call) Kill(t);
    }
}

bool RoutineScheduler::Running(RoutineHandle routine) const {
    const Task* t = FindTask(routine.id());
    return t != nullptr && !t->dead && t->owner;
}

std::size_t RoutineScheduler::RoutineCount(const Behaviour& owner) const {
    std::size_t n = 0;
    for (const auto& t : tasks_)
        if (!t->dead && t->ownerId == owner.id() && !t->call) ++n;
    return n;
}

Behaviour* RoutineScheduler::OwnerOf(std::uint64_t routineId) const {
    const Task* t = FindTask(routineId);
    return t != nullptr ? t->owner.get() : nullptr;
}

void RoutineScheduler::Invoke(Behaviour& owner, std::string name, std::int64_t delayTicks,
                              std::int64_t intervalTicks, bool repeat, std::function<void()> call) {
    // A non-empty call is what marks a task as a delayed call, so an empty one is not accepted.
    if (!call) return;
    auto task = std::make_unique<Task>();
    task->id = ++nextId_;
    task->seq = ++nextSeq_;
    task->owner = Handle<Behaviour>(&owner);
    task->ownerId = owner.id();
    task->name = std::move(name);
    task->call = std::move(call);
    // A delay of 30 at tick 100 wakes at 130. A negative delay counts as 0, and armedFrame still
    // keeps the call out of the current frame.
    task->wakeTick = Time::ticks() + std::max<std::int64_t>(delayTicks, 0);
    task->intervalTicks = std::max<std::int64_t>(intervalTicks, 0);
    task->repeat = repeat;
    task->armedFrame = Time::frameCount();
    tasks_.push_back(std::move(task));
}

void RoutineScheduler::CancelInvoke(const Behaviour& owner, std::string_view name) {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (!t.dead && t.call && t.ownerId == owner.id() && (name.empty() || t.name == name))
            Kill(t);
    }
}

bool RoutineScheduler::IsInvoking(const Behaviour& owner, std::string_view name) const {
    for (const auto& t : tasks_)
        if (!t->dead && t->call && t->ownerId == owner.id() && t->owner &&
            (name.empty() || t->name == name))
            return true;
    return false;
}

// Sets wake to the time the wait ended, which Run sorts by; it is meaningful only when the result
// is true.
bool RoutineScheduler::Ready(const Task& task, std::int64_t nowTick, std::int64_t frame,
                             std::int64_t& wake) const {
    if (task.dead || task.running || frame <= task.armedFrame) return false;
    if (task.call) {
        wake = task.wakeTick;
        return nowTick >= task.wakeTick;
    }
    if (!task.coroutine) return false;
    const RoutineWait& w = task.coroutine.promise().wait;
    switch (w.kind) {
        case RoutineWait::Kind::Ticks:
            wake = w.wakeTick;
            return nowTick >= w.wakeTick;
        case RoutineWait::Kind::NextFrame:
            wake = nowTick;
            return frame > w.frame;
        case RoutineWait::Kind::Until:
            wake = nowTick;
            // Polled while Run gathers the ready tasks, so the predicate sees the state before any
            // task of this phase has run.
            return !w.predicate || w.predicate();
        case RoutineWait::Kind::Join: {
            wake = nowTick;
            const Task* joined = FindTask(w.joined);
            // A missing task counts as finished: Collect erases dead ones, and ids are not reused.
            return joined == nullptr || joined->dead;
        }
        case RoutineWait::Kind::None:
            wake = nowTick;
            return true;
    }
    return false;
}

void RoutineScheduler::Run(std::int64_t nowTick, std::int64_t frame) {
    frame_ = frame;
    // A routine dies with its owner and when the owner's node is inactive; a delayed call
    // only with its owner.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (t.dead || t.running) continue;
        Behaviour* owner = t.owner.get();
        if (owner == nullptr ||
            (!t.call && (owner->node() == nullptr || !owner->node()->activeInHierarchy())))
            Kill(t);
    }

    // Taken from the member (a call that runs a phase of its own finds it empty) and given
    // back with its capacity at the end.
    std::vector<ReadyTask> ready = std::move(ready_);
    ready.clear();
    for (const auto& t : tasks_) {
        std::int64_t wake = 0;
        if (Ready(*t, nowTick, frame, wake)) ready.push_back({wake, t->seq, t->id});
    }
    // Tasks with wake 120 and seq 5, wake 118 and seq 9, wake 120 and seq 2 run in the order seq
    // 9, 2, 5.
    std::sort(ready.begin(), ready.end(), [](const ReadyTask& a, const ReadyTask& b) {
        return std::tie(a.wake, a.seq) < std::tie(b.wake, b.seq);
    });

    for (const ReadyTask& r : ready) {
        // Looked up anew by id, since a pointer kept from the gathering step could outlive its
        // task.
        Task* t = FindTask(r.id);
        // An earlier task may have stopped this one or destroyed its owner.
        if (t == nullptr || t->dead || t->running || !t->owner) continue;
        if (t->call) {
            std::function<void()> call = t->call;  // the call may cancel itself
            if (t->repeat) {
                // Counted from the previous wake time, not from now, so late frames cause no
                // drift: due at 100 with interval 30 and run at 104, it is next due at 130.
                // Without an interval it repeats every frame.
                t->wakeTick += t->intervalTicks > 0 ? t->intervalTicks : 0;
                if (t->intervalTicks <= 0) t->wakeTick = nowTick;
                t->armedFrame = frame;
            } else {
                // Killed before it is called, so IsInvoking no longer counts it while its own call
                // runs.
                Kill(*t);
            }
            // The task is not touched after this, because the call may have led to its removal.
            call();
        } else {
            if (t->armedFrame >= frame) continue;  // re-armed by a join earlier in this phase
            Resume(*t);
        }
    }
    ready_ = std::move(ready);
    Collect();
}

void RoutineScheduler::Collect() {
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (!t.dead && !t.running && !t.owner) Kill(t);
    }
    // Frames are destroyed after the list is settled: their destructors may start tasks.
    std::vector<std::coroutine_handle<Routine::promise_type>> doomed;
    std::erase_if(tasks_, [&](const std::unique_ptr<Task>& t) {
        // A dead task that is still running stays listed, as Resume further up the stack writes to
        // it when the body suspends.
        if (!t->dead || t->running) return false;
        if (t->coroutine) doomed.push_back(std::exchange(t->coroutine, {}));
        return true;
    });
    for (auto h : doomed)
        h.destroy();
}

void RoutineScheduler::Clear() {
    // The list is taken out first, so destructors run below find no old tasks to look up or stop,
    // and tasks they start do not disturb the loop.
    std::vector<std::unique_ptr<Task>> all = std::move(tasks_);
    tasks_.clear();
    for (auto& t : all)
        if (t->coroutine && !t->running) std::exchange(t->coroutine, {}).destroy();
}

}  // namespace orbrail
