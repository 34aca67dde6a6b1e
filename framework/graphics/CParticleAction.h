#pragma once
// A behaviour attached to particle nodes: on every update of a running node
// it is given the node and the elapsed time and changes the node. It keeps its
// own clock (the sum of the times it was given; a restart of the node does not
// reset it) and a window of that clock in which it is active:
//   no window  always active;
//   window     active from start to end (end 0: from start on);
//   once       one active update, the first at or after start;
//   period     like the window, and the clock jumps back to start once it
//              passes end, so the window repeats.
// An action held by two nodes advances on the updates of both. An action that
// comes back from a script as an address is taken under the shared owner it
// already has (weak_from_this).
#include <memory>

#include "engine/base/ArchiveAccess.h"

namespace wv {
namespace graphics {

class CParticleNode;

class CParticleAction : public std::enable_shared_from_this<CParticleAction> {
public:
    enum Mode { no_window = 0, window = 1, once = 2, period = 3 };

    CParticleAction() = default;
    virtual ~CParticleAction();

    // The base only advances the clock.
    virtual void Do(CParticleNode& node, float elapsed);

    // Window mode; the start bound (the end stays).
    void StartActionTime(float ms);
    // Window mode; the end bound (the start stays).
    void EndActionTime(float ms);
    // Once mode, at `ms`.
    void OnceActionTime(float ms);
    // Period mode from `startMs` to `endMs`; `spare` is kept and used by nothing.
    void PeriodActionTime(float spare, float startMs, float endMs);

    // Whether the action acts at the current clock. A clock below 0 becomes 0;
    // in once mode the one active answer is used up.
    bool IsActive();
    // Where the clock stands in the window, from 0 at its start to 1 at its
    // end. An empty window (start = end, as without one) counts as finished
    // (1); an open window's progress is kept to 0..1.
    float Progress() const;

    int GetMode() const { return mode; }
    float GetTime() const { return time; }
    float GetStart() const { return start; }
    float GetEnd() const { return end; }
    float GetSpare() const { return spare; }
    bool HasFired() const { return fired; }

protected:
    // Adds the elapsed time to the clock and wraps it in period mode, then
    // answers IsActive.
    bool Advance(float elapsed);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    int mode = no_window;
    float time = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    bool fired = false;
    float spare = 0.0f;
};

}  // namespace graphics
}  // namespace wv
