// The curved-world bend (through #include), mirrored on the CPU by platform/gfx/VertexBend
// for culling. World points move by the material's offsets, measured from the viewing camera
// (the shadow pass uses the same camera, so shadows fall where the bent casters are):
//   f = distance ahead along the camera's flattened forward, s = distance to its right
//   "_QOffset_cp" (x, y): sideways and vertical bend per squared metre ahead, x 0.001
//   "_QOffset_a1" (x, y): the same per squared metre to the side, x 0.001
//   "_QOffset_l1" (x, y): sideways and vertical lean per metre ahead, x 0.01
// A y of -1 in all three (the bend preset) drops the ground 11 m at 100 m ahead.
uniform vec4 _QOffset_cp;
uniform vec4 _QOffset_a1;
uniform vec4 _QOffset_l1;
uniform vec3 uBendOrigin;
uniform vec3 uBendAhead;
uniform vec3 uBendRight;

vec3 bent(vec3 world) {
    vec3 rel = world - uBendOrigin;
    float f = dot(rel, uBendAhead);
    float s = dot(rel, uBendRight);
    vec2 amount = (_QOffset_cp.xy * (f * f) + _QOffset_a1.xy * (s * s)) * 0.001 + _QOffset_l1.xy * (f * 0.01);
    return world + uBendRight * amount.x + vec3(0.0, amount.y, 0.0);
}
