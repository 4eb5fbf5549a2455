// Small value types for points and mesh vertices.
#pragma once

#include <cmath>

// A plain value that starts at zero; the arithmetic returns new vectors and leaves its operands
// unchanged.
struct ofVec2f {
    float x = 0, y = 0;
    ofVec2f() = default;
    ofVec2f(float x, float y) : x(x), y(y) {}
    ofVec2f operator+(const ofVec2f& o) const { return {x + o.x, y + o.y}; }
    ofVec2f operator-(const ofVec2f& o) const { return {x - o.x, y - o.y}; }
    ofVec2f operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison without tolerance, so results of different calculations may differ in the
    // last bit; a NaN component makes a vector unequal even to itself.
    bool operator==(const ofVec2f& o) const { return x == o.x && y == o.y; }
    // hypot avoids overflow in the intermediate squares; (0, 0) to (3, 4) gives 5.
    float distance(const ofVec2f& o) const { return std::hypot(x - o.x, y - o.y); }
};

struct ofVec3f {
    float x = 0, y = 0, z = 0;
    ofVec3f() = default;
    // z may be left out, which puts the point in the plane z = 0.
    ofVec3f(float x, float y, float z = 0) : x(x), y(y), z(z) {}
    ofVec3f operator+(const ofVec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ofVec3f operator-(const ofVec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ofVec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const ofVec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    float distance(const ofVec3f& o) const {
        return std::sqrt((x - o.x) * (x - o.x) + (y - o.y) * (y - o.y) + (z - o.z) * (z - o.z));
    }
};
