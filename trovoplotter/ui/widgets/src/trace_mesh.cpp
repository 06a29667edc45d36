// Trace geometry: one bar per column of screen points the trace passes through point by point,
// anti-aliased quads for the steps that leap over columns.
#include "trace_mesh.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace widgets {
namespace {

// Room reserved at a time: far below what one 16-bit vertex offset addresses, and large enough
// that reserving is rare.
constexpr int block_vertices = 4096;
constexpr int block_indices = 9216;

// Writes triangles straight into the draw list's buffers; what is left of the last block is
// given back at the end.
class MeshWriter {
public:
    MeshWriter(ImDrawList* draw, ImU32 colour)
        : draw_(draw), colour_(colour), clear_(colour & ~IM_COL32_A_MASK), uv_(draw->_Data->TexUvWhitePixel) {}
    ~MeshWriter() { draw_->PrimUnreserve(indices_left_, vertices_left_); }
    MeshWriter(const MeshWriter&) = delete;
    MeshWriter& operator=(const MeshWriter&) = delete;

    void rect(float x0, float y0, float x1, float y1) {
        room(4, 6);
        const unsigned base = draw_->_VtxCurrentIdx;
        vertex(x0, y0, colour_);
        vertex(x1, y0, colour_);
        vertex(x1, y1, colour_);
        vertex(x0, y1, colour_);
        quad(base, base + 1, base + 2, base + 3);
        draw_->_VtxCurrentIdx += 4;
    }

    // A straight stroke from a to b, `half` wide on each side and carried on by `half` past both
    // ends, so that strokes meeting at an angle leave no notch. With a fringe, its core is
    // narrowed by half the fringe and a transparent edge of the fringe's width lies outside it.
    void stroke(ImVec2 a, ImVec2 b, float half, float fringe) {
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0.0f)) return;
        const float ux = dx / length;
        const float uy = dy / length;
        const ImVec2 from(a.x - ux * half, a.y - uy * half);
        const ImVec2 to(b.x + ux * half, b.y + uy * half);
        const float nx = -uy;
        const float ny = ux;
        if (fringe <= 0.0f) {
            room(4, 6);
            const unsigned base = draw_->_VtxCurrentIdx;
            vertex(from.x + nx * half, from.y + ny * half, colour_);
            vertex(to.x + nx * half, to.y + ny * half, colour_);
            vertex(to.x - nx * half, to.y - ny * half, colour_);
            vertex(from.x - nx * half, from.y - ny * half, colour_);
            quad(base, base + 1, base + 2, base + 3);
            draw_->_VtxCurrentIdx += 4;
            return;
        }
        const float core = std::max(half - fringe * 0.5f, 0.0f);
        const float offsets[4] = {core + fringe, core, -core, -(core + fringe)};
        room(8, 18);
        const unsigned base = draw_->_VtxCurrentIdx;
        for (const ImVec2& end : {from, to}) {
            for (int k = 0; k < 4; ++k) {
                vertex(end.x + nx * offsets[k], end.y + ny * offsets[k], k == 0 || k == 3 ? clear_ : colour_);
            }
        }
        for (unsigned k = 0; k < 3; ++k) quad(base + k, base + k + 1, base + 5 + k, base + 4 + k);
        draw_->_VtxCurrentIdx += 8;
    }

private:
    // Call before reading _VtxCurrentIdx: a new block may start a new vertex offset.
    void room(int vertices, int indices) {
        if (vertices_left_ < vertices || indices_left_ < indices) {
            draw_->PrimUnreserve(indices_left_, vertices_left_);
            draw_->PrimReserve(block_indices, block_vertices);
            vertices_left_ = block_vertices;
            indices_left_ = block_indices;
        }
        vertices_left_ -= vertices;
        indices_left_ -= indices;
    }
    void vertex(float x, float y, ImU32 colour) {
        ImDrawVert* v = draw_->_VtxWritePtr++;
        v->pos = ImVec2(x, y);
        v->uv = uv_;
        v->col = colour;
    }
    // Two triangles a-b-c and a-c-d.
    void quad(unsigned a, unsigned b, unsigned c, unsigned d) {
        ImDrawIdx* i = draw_->_IdxWritePtr;
        i[0] = static_cast<ImDrawIdx>(a);
        i[1] = static_cast<ImDrawIdx>(b);
        i[2] = static_cast<ImDrawIdx>(c);
        i[3] = static_cast<ImDrawIdx>(a);
        i[4] = static_cast<ImDrawIdx>(c);
        i[5] = static_cast<ImDrawIdx>(d);
        draw_->_IdxWritePtr += 6;
    }

    ImDrawList* draw_;
    ImU32 colour_;
    ImU32 clear_;
    ImVec2 uv_;
    int vertices_left_ = 0;
    int indices_left_ = 0;
};

// How far a column's bar reaches into its neighbours: it still fills only its own column of
// pixels, and the bars of neighbouring columns overlap, so no seam opens between them.
constexpr float bar_overlap = 0.25f;

}  // namespace

void draw_trace(ImDrawList* draw, std::span<const ImVec2> points, ImU32 colour, float width) {
    if (points.size() < 2) return;
    const float half = width * 0.5f;
    const float fringe = (draw->Flags & ImDrawListFlags_AntiAliasedLines) ? draw->_FringeScale : 0.0f;
    MeshWriter mesh(draw, colour);

    // The column of screen points the trace is in, and the values it takes there. A column
    // reached by a stroke and left by one holds a single point inside both strokes and needs no
    // bar; any other column is solid.
    const auto column_of = [](float x) { return static_cast<int>(std::floor(x)); };
    ImVec2 previous = points[0];
    int column = column_of(previous.x);
    float low = previous.y, high = previous.y;
    bool solid = false;
    const auto take = [&](float y) {
        low = std::min(low, y);
        high = std::max(high, y);
    };
    const auto bar = [&] {
        const float left = static_cast<float>(column);
        mesh.rect(left - bar_overlap, low - half, left + 1.0f + bar_overlap, high + half);
    };
    for (const ImVec2& point : points.subspan(1)) {
        const int next = column_of(point.x);
        if (next == column) {
            take(point.y);
            solid = true;
        } else if (next == column + 1 || next == column - 1) {
            // The step crosses the edge between the two columns at one height, which both bars
            // take in: every point of the step then lies inside one of them.
            const float edge = static_cast<float>(std::max(column, next));
            const float at_edge = previous.y + (point.y - previous.y) * ((edge - previous.x) / (point.x - previous.x));
            take(at_edge);
            bar();
            column = next;
            low = high = at_edge;
            take(point.y);
            solid = true;
        } else {
            if (solid) bar();
            mesh.stroke(previous, point, half, fringe);
            column = next;
            low = high = point.y;
            solid = false;
        }
        previous = point;
    }
    if (solid) bar();
}

}  // namespace widgets
