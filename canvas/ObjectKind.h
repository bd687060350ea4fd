#pragma once
// The kinds of object the canvas draws handles for, and the index encodings of the kinds whose
// items have two ends or several handles. A canvas object key is (kind, index) of plain ints: the
// selection stores them and the canvas's signals carry them, so the values below never change.

namespace tarvelo {

enum class ObjectKind : int {
    Region = 0, // every kind of 0 or more: the region of that number, its index a corner
    Ground = -1,
    GridCorner = -2,
    DepthHandle = -3,
    LoosePoint = -4,
    WaterTablePoint = -5,
    SearchPolygonPoint = -6,
    Text = -7,
    ArrowStart = -8,
    ArrowEnd = -9,
    AxisOrigin = -10,
    ReinforcementEnd = -11,
    CrackLinePoint = -12,
    SlipLimit = -13,
    SlipPolylinePoint = -14,
    MomentAxis = -15,
    BlockGridHandle = -16,
    LiveLoadEnd = -17,
};

// The kind as a key or a signal carries it.
constexpr int kindValue(ObjectKind kind) {
    return static_cast<int>(kind);
}

// The kind a key or a signal carries: Region for every region number.
constexpr ObjectKind objectKind(int kind) {
    return kind >= 0 ? ObjectKind::Region : static_cast<ObjectKind>(kind);
}

// Reinforcement ends and live-load ends: the item in the upper 16 bits of the index, the end in
// the lower ones (any non-zero lower bits read as the second end).
constexpr int packItemEnd(int item, int end) {
    return static_cast<int>(static_cast<unsigned>(item) << 16) | end;
}
constexpr int packedItem(int index) {
    return index >> 16;
}
constexpr int packedEnd(int index) {
    return (index & 0xffff) != 0 ? 1 : 0;
}

// Block-grid handles: four index slots per grid; handle 0 is the upper-left corner, 1 the
// lower-left (the grid's origin), 2 the lower-right.
constexpr int packBlockHandle(int grid, int handle) {
    return 4 * grid + handle;
}
constexpr int blockHandleGrid(int index) {
    return index / 4;
}
constexpr int blockHandle(int index) {
    return index % 4;
}

} // namespace tarvelo
