#pragma once
// A particle: a picture with a position, speed, acceleration, size, scale,
// angle, colour and lifetime, changed over time by its actions, with an
// optional emitter that makes further particles and an ordered list of child
// particles. Nodes form trees that a particle widget updates and draws.
//
// Units: time in milliseconds, positions and sizes in pixels, speeds in pixels
// per second, accelerations in pixels per second per second, angles in
// radians. Every node of a tree is drawn in the coordinate system of the
// widget that shows the tree: a child's position is not relative to its parent.
//
// Nodes, actions and emitters are held by shared pointers; one action or node
// may be held by several owners. Scripts run inside Update (Lua actions and
// emitters) and may change any node, also the ones being walked: the walks
// keep their own references and visit what was there when they began.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/BriskVector2.h"
#include "engine/base/Color.h"
#include "framework/gui/CImage.h"

namespace Brisk {
class DDImage;
class Graphics;
}

namespace wv {
namespace graphics {

class CParticleAction;
class CParticleEmitter;
class CParticleNode;

using ParticleNodePtr = std::shared_ptr<CParticleNode>;
using ParticleActionPtr = std::shared_ptr<CParticleAction>;
using ParticleEmitterPtr = std::shared_ptr<CParticleEmitter>;

class CParticleNode : public std::enable_shared_from_this<CParticleNode> {
public:
    enum State { stopped = 0, running = 1, destroyed = 2 };

    CParticleNode();
    CParticleNode(ParticleEmitterPtr emitter, bool eternal);
    virtual ~CParticleNode();
    CParticleNode(const CParticleNode&) = delete;
    CParticleNode& operator=(const CParticleNode&) = delete;

    // Starts the emitter, resets the life counter, runs, and starts every
    // child: the whole subtree restarts.
    virtual void Start();
    // Stops the emitter and the node and releases every child for good.
    virtual void Stop();
    // Destroyed: not eternal, lifetime -1, children released; the emitter is
    // left alone.
    virtual void Destroy();
    // Eternal nodes never are; destroyed ones always; others once the life
    // counter has passed the lifetime.
    virtual bool IsDead() const;
    // A running node ages, runs its actions and emitter, updates its living
    // children and drops the dead ones, then advances its animation. Other
    // states do nothing.
    virtual void Update(float elapsed);
    // Draws the picture at the position in the node's draw mode, then the
    // children in order over it. Does not look at the state.
    virtual void Draw(Brisk::Graphics* g);

    // Appends the action (null is ignored).
    void AddAction(const ParticleActionPtr& action);
    // Appends the child and starts it when this node runs. Null is ignored; a
    // node cannot be inserted into itself or into one of its own descendants
    // (std::invalid_argument).
    void InsertParticle(const ParticleNodePtr& child);
    int GetParticleNumber() const { return int(children.size()); }
    // The child at the 0-based index; null when the index is out of range.
    ParticleNodePtr GetParticle(int index) const;
    // Whether `node` is this node or lies below it.
    bool Contains(const CParticleNode* node) const;

    // The setters below hold what they are given to the ranges of a saved
    // game (engine/base/SavedGameLimits.h): actions and scripts move a node
    // for as long as it runs, and a node far beyond any screen must still
    // save as one that reads back.

    // Only while the lifetime is not negative (not after Destroy).
    void SetLifetime(float ms);
    float GetLifetime() const { return lifetime; }
    float GetLifeCounter() const { return lifeCounter; }
    void SetAngle(float radians);
    float GetAngle() const { return angle; }
    // Only when both components are positive; the picture gets the truncated size.
    void SetSize(const Brisk::BriskVector2& value);
    const Brisk::BriskVector2& GetSize() const { return size; }
    // Only when positive.
    void SetScale(float value);
    float GetScale() const { return scale; }
    // The first position set that is not (0, 0) becomes the start position;
    // the position before the call becomes the previous one.
    void SetPosition(const Brisk::BriskVector2& value);
    const Brisk::BriskVector2& GetPosition() const { return position; }
    const Brisk::BriskVector2& GetPrevPosition() const { return prevPosition; }
    const Brisk::BriskVector2& GetStartPosition() const { return startPosition; }
    void SetSpeed(const Brisk::BriskVector2& value);
    const Brisk::BriskVector2& GetSpeed() const { return speed; }
    void SetAccel(const Brisk::BriskVector2& value);
    const Brisk::BriskVector2& GetAccel() const { return acceleration; }
    // The picture from the resource manager, centred on the position.
    void SetImage(const std::string& imageId);
    gui::CImage& GetImage() { return image; }
    const gui::CImage& GetImage() const { return image; }
    void SetEternal(bool value) { eternal = value; }
    bool IsEternal() const { return eternal; }
    void SetColor(const Brisk::Color& value);
    const Brisk::Color& GetColor() const { return color; }
    // True draws additively, false with normal alpha blending.
    void SetDrawMode(bool additive) { drawMode = additive; }
    bool GetDrawMode() const { return drawMode; }
    int GetState() const { return state; }

    const std::vector<ParticleActionPtr>& GetActions() const { return actions; }
    const std::list<ParticleNodePtr>& GetChildren() const { return children; }
    const ParticleEmitterPtr& GetEmitter() const { return emitter; }

protected:
    // For nodes that render their own picture: a new surface-backed picture
    // of the size with every pixel 0 (null when it cannot be made), and the
    // showing of one once drawn (centred on the position).
    static std::unique_ptr<Brisk::DDImage> NewRenderTarget(int width, int height);
    void ShowRendered(Brisk::DDImage* picture);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    gui::CImage image;
    std::vector<ParticleActionPtr> actions;
    std::list<ParticleNodePtr> children;
    int state = stopped;
    float lifetime = 0.0f;
    float lifeCounter = 0.0f;
    float angle = 0.0f;
    Brisk::BriskVector2 speed;
    Brisk::BriskVector2 acceleration;
    Brisk::BriskVector2 size;
    float scale = 1.0f;
    Brisk::BriskVector2 position;
    Brisk::BriskVector2 prevPosition;
    Brisk::BriskVector2 startPosition;
    Brisk::Color color = Brisk::Color(255, 255, 255, 255);
    bool drawMode = true;
    bool eternal = false;
    ParticleEmitterPtr emitter;
    // A parent link that nothing sets; archives carry it (always null).
    CParticleNode* parentLink = nullptr;
};

}  // namespace graphics
}  // namespace wv
