/*
 * A set of forwarding methods around one shared nanosecond counter. Each device method makes a
 * local Timer and then calls the same method on the wrapped device; when the method returns, the
 * Timer's destructor adds the elapsed time to the counter. Arguments and results pass through
 * unchanged, so callers see the wrapped device's behaviour. A reader takes the running total
 * through timedDeviceNanoseconds, and a call still in progress is not yet in it.
 */
#include "host/gfx/timed_device.h"

#include <atomic>
#include <chrono>

namespace host::gfx {

namespace {

// Shared by all TimedDevice objects and by whichever threads call them, hence atomic. Overlapping
// calls add up: two threads each spending 2 ms at the same moment add 4,000,000, so the total can
// outrun wall time.
std::atomic<uint64_t> spentNanoseconds{0};

// Adds the time from its making to its end to the shared count.
class Timer {
  public:
    // The steady clock does not jump when the system time is adjusted, so the difference taken at
    // the end is not negative and can be cast to an unsigned count.
    Timer() : start_(std::chrono::steady_clock::now()) {}
    // Running in the destructor covers each way out of the method, including an exception thrown
    // by the wrapped call.
    ~Timer() {
        const auto spent = std::chrono::steady_clock::now() - start_;
        spentNanoseconds +=
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
    }
    // A copy would have its own destructor and add the same interval a second time.
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

  private:
    std::chrono::steady_clock::time_point start_;
};

} // namespace

// The count has no reset, so a caller measures a span by subtracting two readings: 5,000,000
// before a frame and 12,500,000 after it means 7.5 ms spent in the device.
uint64_t timedDeviceNanoseconds() {
    return spentNanoseconds.load();
}

const Caps& TimedDevice::caps() const {
    // The Timer needs a name here and in the methods below: an unnamed temporary would be
    // destroyed at the semicolon, before the wrapped call starts.
    const Timer timer;
    return inner_->caps();
}

Texture* TimedDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags,
                                    Format format, uint32_t poolKind) {
    const Timer timer;
    // The texture is handed out unwrapped, so locking, unlocking or releasing it later goes
    // straight to the object and is not counted. The same holds for the two buffer kinds below.
    return inner_->createTexture(width, height, levels, usageFlags, format, poolKind);
}

VertexBuffer* TimedDevice::createVertexBuffer(uint32_t length, uint32_t usageFlags, uint32_t fvfCode,
                                              uint32_t poolKind) {
    const Timer timer;
    return inner_->createVertexBuffer(length, usageFlags, fvfCode, poolKind);
}

IndexBuffer* TimedDevice::createIndexBuffer(uint32_t length, uint32_t usageFlags, Format format,
                                            uint32_t poolKind) {
    const Timer timer;
    return inner_->createIndexBuffer(length, usageFlags, format, poolKind);
}

void TimedDevice::setRenderState(RenderState state, uint32_t value) {
    const Timer timer;
    inner_->setRenderState(state, value);
}

uint32_t TimedDevice::getRenderState(RenderState state) const {
    const Timer timer;
    return inner_->getRenderState(state);
}

void TimedDevice::setTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) {
    const Timer timer;
    inner_->setTextureStageState(stage, state, value);
}

uint32_t TimedDevice::getTextureStageState(uint32_t stage, TextureStageState state) const {
    const Timer timer;
    return inner_->getTextureStageState(stage, state);
}

void TimedDevice::setTexture(uint32_t stage, Texture* texture) {
    const Timer timer;
    inner_->setTexture(stage, texture);
}

Texture* TimedDevice::getTexture(uint32_t stage) const {
    const Timer timer;
    return inner_->getTexture(stage);
}

void TimedDevice::setTransform(TransformType type, const Mat4& m) {
    const Timer timer;
    inner_->setTransform(type, m);
}

Mat4 TimedDevice::getTransform(TransformType type) const {
    const Timer timer;
    // The returned matrix is built before the Timer is destroyed, so the cost of returning by
    // value is counted too.
    return inner_->getTransform(type);
}

void TimedDevice::setLight(uint32_t index, const Light& l) {
    const Timer timer;
    inner_->setLight(index, l);
}

Light TimedDevice::getLight(uint32_t index) const {
    const Timer timer;
    return inner_->getLight(index);
}

void TimedDevice::lightEnable(uint32_t index, bool enable) {
    const Timer timer;
    inner_->lightEnable(index, enable);
}

bool TimedDevice::getLightEnable(uint32_t index) const {
    const Timer timer;
    return inner_->getLightEnable(index);
}

void TimedDevice::setMaterial(const Material& m) {
    const Timer timer;
    inner_->setMaterial(m);
}

Material TimedDevice::getMaterial() const {
    const Timer timer;
    return inner_->getMaterial();
}

void TimedDevice::setViewport(const Viewport& vp) {
    const Timer timer;
    inner_->setViewport(vp);
}

Viewport TimedDevice::getViewport() const {
    const Timer timer;
    return inner_->getViewport();
}

void TimedDevice::setVertexShader(uint32_t fvfCode) {
    const Timer timer;
    inner_->setVertexShader(fvfCode);
}

void TimedDevice::setStreamSource(uint32_t stream, VertexBuffer* vb, uint32_t stride) {
    const Timer timer;
    inner_->setStreamSource(stream, vb, stride);
}

void TimedDevice::setIndices(IndexBuffer* ib, uint32_t baseVertexIndex) {
    const Timer timer;
    inner_->setIndices(ib, baseVertexIndex);
}

void TimedDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    const Timer timer;
    inner_->drawPrimitive(type, startVertex, primitiveCount);
}

void TimedDevice::drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t startIndex, uint32_t primitiveCount) {
    const Timer timer;
    inner_->drawIndexedPrimitive(type, minIndex, numVertices, startIndex, primitiveCount);
}

void TimedDevice::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                  uint32_t stride) {
    const Timer timer;
    inner_->drawPrimitiveUP(type, primitiveCount, vertices, stride);
}

void TimedDevice::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                         uint32_t primitiveCount, const void* indices, Format indexFormat,
                                         const void* vertices, uint32_t stride) {
    const Timer timer;
    inner_->drawIndexedPrimitiveUP(type, minIndex, numVertices, primitiveCount, indices, indexFormat,
                                   vertices, stride);
}

void TimedDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    const Timer timer;
    inner_->clear(flags, argb, z, stencil);
}

bool TimedDevice::beginScene() {
    const Timer timer;
    return inner_->beginScene();
}

bool TimedDevice::endScene() {
    const Timer timer;
    return inner_->endScene();
}

bool TimedDevice::present() {
    const Timer timer;
    // Any time the wrapped device spends waiting inside this call is counted as well, so the total
    // measures elapsed time and not processor work.
    return inner_->present();
}

bool TimedDevice::readPixels(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t* argbOut) {
    const Timer timer;
    return inner_->readPixels(x, y, w, h, argbOut);
}

} // namespace host::gfx
