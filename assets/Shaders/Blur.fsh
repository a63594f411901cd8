// Blur for a picture node: averages sampleNum x sampleNum taps spread over
// blurRadius pixels around each fragment, weighted towards the centre.
#ifdef GL_ES
precision mediump float;
#endif

varying vec4 v_color;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 resolution;    // size of the node's texture, in pixels
uniform float blurRadius;   // reach of the blur, in pixels (0 leaves the picture sharp)
uniform float sampleNum;    // taps per axis, 1 to 15 (7 by default)

const int MAX_TAPS = 15;

vec4 blur(vec2 p) {
    float n = clamp(floor(sampleNum), 1.0, float(MAX_TAPS));
    if (blurRadius <= 0.0 || n < 2.0) {
        return texture2D(u_texture, p);
    }
    vec2 unit = 1.0 / max(resolution, vec2(1.0));
    float spacing = 2.0 * blurRadius / (n - 1.0);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < MAX_TAPS; ++i) {
        if (float(i) >= n) break;
        for (int j = 0; j < MAX_TAPS; ++j) {
            if (float(j) >= n) break;
            vec2 offset = (vec2(float(i), float(j)) - vec2((n - 1.0) * 0.5)) * spacing;
            float weight = 1.0 / (1.0 + dot(offset, offset) / (blurRadius * blurRadius));
            sum += texture2D(u_texture, p + offset * unit) * weight;
            total += weight;
        }
    }
    return sum / total;
}

void main() {
    gl_FragColor = blur(v_texCoord) * v_color;
}
