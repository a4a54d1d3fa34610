// Object picking and drawing: the hit test by shape and drawables, the draw with its drawables,
// particles and hosted scene, and the polygon queries.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Model/ParticleList.h"
#include "Engine/Scene/Objects/Scene.h"

#include <cstring>

namespace ZYL {

bool Object::IsInside(const Matrix3& matrix, bool storeLocal, float x, float y) {
    Matrix3 full = matrix;
    if (ParentObject) full = ParentObject->GetLocalMatrix().Multiply(full);
    full = GetLocalMatrix().Multiply(full);
    const auto [lx, ly] = full.Inverse().TransformPoint(x, y);
    if (storeLocal) LocalMousePos = {lx, ly};
    if (Modifications.Clip) {
        const Rect& clip = Modifications.ClipBounds;
        if (!(clip.x0 <= lx && clip.y0 <= ly && lx < clip.x1 && ly < clip.y1)) return false;
    }
    switch (Picking) {
    case PickingType::None:
        return false;
    case PickingType::Object:
        return ShapeContainsPoint(ShapeType, Size, Shape, lx, ly);
    case PickingType::ObjectAndFrames:
        if (ShapeContainsPoint(ShapeType, Size, Shape, lx, ly)) return true;
        break;
    default:
        break;
    }
    for (const auto& graphic : GraphicSlot)
        if (graphic && graphic->HitTest(full, Modifications, {x, y})) return true;
    return false;
}

// Most objects keep their place and the matrix they are drawn under from frame to frame: the
// rotation's sine and cosine and the product are then not worth redoing. Compared bit for bit, so
// a changed zero sign or a NaN rebuilds too.
const Matrix3& Object::PlacedUnder(const Matrix3& outer) {
    static_assert(sizeof(Transformation) == 7 * sizeof(float) && sizeof(Matrix3) == 9 * sizeof(float));
    PlacedMatrix& cache = placedMatrix;
    if (!cache.valid || std::memcmp(&cache.placement, &TransformationValue, sizeof(Transformation)) != 0 ||
        std::memcmp(&cache.outer, &outer, sizeof(Matrix3)) != 0) {
        cache.placement = TransformationValue;
        cache.outer = outer;
        cache.product = GetLocalMatrix().Multiply(outer);
        cache.valid = true;
    }
    return cache.product;
}

void Object::Draw(float alpha) {
    if (!Shown || (ParentObject && !ParentObject->Shown)) return;
    // The enclosing matrix is kept here rather than on the stack: what runs below leaves the stack
    // as it found it, so putting this copy back is what popping it would do.
    const Matrix3 outside = CurrentMatrix();
    if (ParentObject) {
        SetCurrentMatrix(ParentObject->GetLocalMatrix().Multiply(outside));
        alpha *= ParentObject->GetTotalAlpha();
    }
    alpha = GetTotalAlpha() * alpha;
    SetCurrentMatrix(PlacedUnder(CurrentMatrix()));

    if (Scene* hosted = WindowedScene) {
        PushMatrix();
        const Point sceneSize = hosted->GetSize();
        // A scene without a size cannot be fitted; it is drawn unscaled.
        if ((Size.x != sceneSize.x || Size.y != sceneSize.y) && sceneSize.x != 0.0f && sceneSize.y != 0.0f)
            ScaleMatrix(Size.x / sceneSize.x, Size.y / sceneSize.y);
        hosted->DrawWithCache(alpha);
        PopMatrix();
    }

    const Matrix3& current = CurrentMatrix();
    const Point translation{current.m20, current.m21};
    CachedGlobalTranslation = translation;
    const auto translationArgument = [translation] { return Property(translation); };
    ExecuteEventWith("BeginDraw", translationArgument);

    for (int32_t position = 0; position < GRAPHIC_SLOT_COUNT; ++position) {
        const int32_t slot = GraphicSlotMap[position];
        if (slot == GraphicTypes::ParticlesList) {
            ParticleList* particles = GetParticleList();
            if (!particles) continue;
            if (TransformParticles) {
                particles->Draw({0.0f, 0.0f}, alpha);
            } else {
                const Matrix3 own = CurrentMatrix();
                SetCurrentMatrix(outside);
                particles->Draw({0.0f, 0.0f}, alpha);
                SetCurrentMatrix(own);
            }
        } else if (slot >= 0 && slot < GRAPHIC_SLOT_COUNT && GraphicSlot[slot]) {
            GraphicSlot[slot]->Draw(Modifications, alpha, BlendingColor, BlendingMode);
        }
    }

    ExecuteEventWith("EndDraw", translationArgument);
    SetCurrentMatrix(outside);
}

bool Object::TracePolygon(Point from, Point to, Point& hit) const {
    hit = {0.0f, 0.0f};
    if (ShapeType != ObjectShape::Polygon) {
        LogWarning("Trying to trace against polygon in object that is not a polygon shape");
        return false;
    }
    return TracePolygonEdges(Shape, from, to, hit);
}

Point Object::GetPolygonPoint(uint32_t index) const {
    if (ShapeType != ObjectShape::Polygon) {
        LogWarning("Trying to get polygon point in object that is not a polygon shape");
        return {0.0f, 0.0f};
    }
    if (index >= Shape.Points.size()) {
        LogWarning("Trying get polygon point outside of point count (tried: %u, count: %u)", index,
                   static_cast<uint32_t>(Shape.Points.size()));
        return {0.0f, 0.0f};
    }
    return Shape.Points[index];
}

} // namespace ZYL
