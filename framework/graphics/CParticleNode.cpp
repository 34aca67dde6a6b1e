#include "framework/graphics/CParticleNode.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "engine/base/SavedGameLimits.h"
#include "engine/base/TruncToInt.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "framework/graphics/CParticleAction.h"
#include "framework/graphics/CParticleEmitter.h"

namespace wv {
namespace graphics {

namespace saved = Brisk::saved;

namespace {

// The children being walked by the updates in progress, innermost walk last.
// Each walk copies its children here, so that scripts run by the updates may
// stop, destroy or fill any node without disturbing the walk, and the nodes
// stay alive until the walk has passed them. Main thread only.
std::vector<ParticleNodePtr>& WalkStack() {
    static auto* stack = new std::vector<ParticleNodePtr>;
    return *stack;
}

// Releases one walk's part of the stack, also when an update throws.
class WalkFrame {
public:
    WalkFrame() : base(WalkStack().size()) {}
    ~WalkFrame() { WalkStack().erase(WalkStack().begin() + std::ptrdiff_t(base), WalkStack().end()); }
    WalkFrame(const WalkFrame&) = delete;
    WalkFrame& operator=(const WalkFrame&) = delete;
    const size_t base;
};

// Asks for a node's fields ahead of its turn. The walks visit thousands of
// nodes spread over the heap; without this each one's first read waits on
// memory while the one before it could have been drawn.
void Prefetch(const CParticleNode* node) {
    const char* bytes = reinterpret_cast<const char*>(node);
    for (size_t offset = 0; offset < sizeof(CParticleNode); offset += 64) __builtin_prefetch(bytes + offset);
}

// The same for a node's action list, and for the actions on it: each is
// read on the node's turn, and each is a block of its own.
void PrefetchActionList(const CParticleNode& node) {
    const std::vector<ParticleActionPtr>& actions = node.GetActions();
    if (actions.empty()) return;
    __builtin_prefetch(actions.data());
    __builtin_prefetch(&actions.back());
}

void PrefetchActions(const CParticleNode& node) {
    for (const ParticleActionPtr& action : node.GetActions()) __builtin_prefetch(action.get());
}

}  // namespace

CParticleNode::CParticleNode() = default;

CParticleNode::CParticleNode(ParticleEmitterPtr emitter_, bool eternal_)
    : eternal(eternal_), emitter(std::move(emitter_)) {}

CParticleNode::~CParticleNode() = default;

void CParticleNode::Start() {
    if (emitter) emitter->Start();
    lifeCounter = 0.0f;
    state = running;
    for (const ParticleNodePtr& child : children) child->Start();
}

void CParticleNode::Stop() {
    if (emitter) emitter->Stop();
    state = stopped;
    children.clear();
}

void CParticleNode::Destroy() {
    state = destroyed;
    eternal = false;
    lifetime = -1.0f;
    children.clear();
}

bool CParticleNode::IsDead() const {
    if (eternal) return false;
    if (state == destroyed) return true;
    return lifeCounter > lifetime;
}

void CParticleNode::Update(float elapsed) {
    if (state != running) return;
    lifeCounter += elapsed;

    // Actions are never removed, so each stays alive while it runs (the list
    // may grow meanwhile); ones added during the walk wait for the next update.
    const size_t actionCount = actions.size();
    for (size_t i = 0; i < actionCount; ++i) actions[i].get()->Do(*this, elapsed);

    if (emitter) {
        const ParticleEmitterPtr source = emitter;  // alive for the whole call
        source->Update(elapsed);
        source->Emit(*this);
    }

    if (!children.empty()) {
        WalkFrame frame;
        std::vector<ParticleNodePtr>& stack = WalkStack();
        stack.insert(stack.end(), children.begin(), children.end());
        const size_t end = stack.size();
        for (size_t i = frame.base; i < end && i < frame.base + 3; ++i) Prefetch(stack[i].get());
        for (size_t i = frame.base; i < end; ++i) {
            // In stages: the node three ahead, the action list of the one two
            // ahead (its node asked for a step ago) and the actions of the
            // next one (its list asked for a step ago).
            if (i + 3 < end) Prefetch(stack[i + 3].get());
            if (i + 2 < end) PrefetchActionList(*stack[i + 2]);
            if (i + 1 < end) PrefetchActions(*stack[i + 1]);
            // The stack's entry keeps the child alive; the stack may grow meanwhile.
            CParticleNode* child = stack[i].get();
            if (!child->IsDead()) child->Update(elapsed);
        }
        children.remove_if([](const ParticleNodePtr& child) { return child->IsDead(); });
    }

    image.Update(elapsed);
}

void CParticleNode::Draw(Brisk::Graphics* g) {
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    g->SetDrawMode(drawMode ? 1 : 0);
    image.Draw(g, position.x, position.y);
    for (auto it = children.begin(); it != children.end();) {
        CParticleNode* child = it->get();
        // The next child's fields, and the link after it, on their way.
        if (++it != children.end()) {
            Prefetch(it->get());
            if (auto after = std::next(it); after != children.end()) __builtin_prefetch(&*after);
        }
        child->Draw(g);
    }
}

void CParticleNode::AddAction(const ParticleActionPtr& action) {
    if (action) actions.push_back(action);
}

void CParticleNode::InsertParticle(const ParticleNodePtr& child) {
    if (!child) return;
    // A node among its own descendants would make every walk endless.
    if (child->Contains(this))
        throw std::invalid_argument("A particle node cannot be inserted into itself or into one of its children");
    children.push_back(child);
    if (state == running) child->Start();
}

ParticleNodePtr CParticleNode::GetParticle(int index) const {
    if (index < 0 || size_t(index) >= children.size()) return nullptr;
    auto it = children.begin();
    std::advance(it, index);
    return *it;
}

bool CParticleNode::Contains(const CParticleNode* node) const {
    if (node == this) return true;
    for (const ParticleNodePtr& child : children)
        if (child->Contains(node)) return true;
    return false;
}

void CParticleNode::SetLifetime(float ms) {
    if (lifetime >= 0.0f) lifetime = saved::HoldTime(ms);
}

void CParticleNode::SetAngle(float radians) {
    angle = saved::HoldAngle(radians);
    image.SetAngle(angle);
}

void CParticleNode::SetSize(const Brisk::BriskVector2& value) {
    if (!(value.x > 0.0f && value.y > 0.0f)) return;
    size = Brisk::BriskVector2(std::min(value.x, saved::kMaxSide), std::min(value.y, saved::kMaxSide));
    image.Resize(Brisk::TruncToInt(size.x), Brisk::TruncToInt(size.y));
}

void CParticleNode::SetScale(float value) {
    if (!(value > 0.0f)) return;
    scale = std::min(value, saved::kMaxScale);
    image.SetScale(scale);
}

void CParticleNode::SetPosition(const Brisk::BriskVector2& value) {
    const Brisk::BriskVector2 held(saved::HoldPosition(value.x), saved::HoldPosition(value.y));
    if (startPosition.x == 0.0f && startPosition.y == 0.0f) startPosition = held;
    prevPosition = position;
    position = held;
}

void CParticleNode::SetSpeed(const Brisk::BriskVector2& value) {
    speed = Brisk::BriskVector2(saved::HoldSpeed(value.x), saved::HoldSpeed(value.y));
}

void CParticleNode::SetAccel(const Brisk::BriskVector2& value) {
    acceleration = Brisk::BriskVector2(saved::HoldMagnitude(value.x), saved::HoldMagnitude(value.y));
}

void CParticleNode::SetImage(const std::string& imageId) {
    image.SetImage(imageId);
    image.AddFlags(gui::CImage::center_pos);
    const gui::CIntVector frame = image.GetImageSize();
    image.SetCenterPos(float(frame.x) * 0.5f, float(frame.y) * 0.5f);
}

std::unique_ptr<Brisk::DDImage> CParticleNode::NewRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto picture = std::make_unique<Brisk::DDImage>();
    if (!picture->Create(width, height)) return nullptr;
    picture->Clear();
    return picture;
}

void CParticleNode::ShowRendered(Brisk::DDImage* picture) {
    picture->BitsChanged();
    image.SetImagePointer(picture);
    image.AddFlags(gui::CImage::center_pos);
}

void CParticleNode::SetColor(const Brisk::Color& value) {
    color = value;
    image.SetColor(value);
}

}  // namespace graphics
}  // namespace wv
