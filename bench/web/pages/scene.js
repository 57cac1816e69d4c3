// The cube scene both sides draw at 640 x 480: the cube's 8 points and 12
// edges inside the reference frame the control draws (the box of the
// ranges -10..10, the XY plane, three axes).
export const size = { width: 640, height: 480 };
export const cube = [[-5, -5, -5], [5, -5, -5], [5, 5, -5], [-5, 5, -5], [-5, -5, 5], [5, -5, 5], [5, 5, 5], [-5, 5, 5]];
export const edges = [[1, 2], [2, 3], [3, 4], [4, 1], [5, 6], [6, 7], [7, 8], [8, 5], [1, 5], [2, 6], [3, 7], [4, 8]];

export function trelvoScene(chart) {
  for (const [x, y, z] of cube) chart.AddPoint3D(x, y, z, 3, 0x0000FF);
  for (const [a, b] of edges) chart.AddLine3DbyPoints(a, b, 1, 0);
}

// three.js: the same lines as LineSegments and the points as Points, in an
// orthographic camera, as the control projects in parallel.
export function threeScene(THREE, canvas) {
  const renderer = new THREE.WebGLRenderer({ canvas, antialias: false, preserveDrawingBuffer: false });
  renderer.setPixelRatio(1);
  renderer.setSize(size.width, size.height, false);
  renderer.setClearColor(0xffffff);
  const scene = new THREE.Scene();
  const lines = (pairs, color) => {
    const g = new THREE.BufferGeometry();
    g.setAttribute('position', new THREE.Float32BufferAttribute(pairs.flat(2), 3));
    scene.add(new THREE.LineSegments(g, new THREE.LineBasicMaterial({ color })));
  };
  lines(edges.map(([a, b]) => [cube[a - 1], cube[b - 1]]), 0x000000);
  const box = [[-10, -10, -10], [10, -10, -10], [10, 10, -10], [-10, 10, -10], [-10, -10, 10], [10, -10, 10], [10, 10, 10], [-10, 10, 10]];
  lines(edges.map(([a, b]) => [box[a - 1], box[b - 1]]), 0xc0c0c0);
  lines([[[-10, -10, 0], [10, -10, 0]], [[10, -10, 0], [10, 10, 0]], [[10, 10, 0], [-10, 10, 0]], [[-10, 10, 0], [-10, -10, 0]]], 0x800080);
  lines([[[0, 0, 0], [10, 0, 0]]], 0x0000ff);
  lines([[[0, 0, 0], [0, 10, 0]]], 0x00ff00);
  lines([[[0, 0, 0], [0, 0, 10]]], 0xff0000);
  const points = new THREE.BufferGeometry();
  points.setAttribute('position', new THREE.Float32BufferAttribute(cube.flat(), 3));
  scene.add(new THREE.Points(points, new THREE.PointsMaterial({ color: 0xff0000, size: 3, sizeAttenuation: false })));
  const camera = new THREE.OrthographicCamera(-20, 20, 15, -15, 0.1, 200);
  camera.up.set(0, 0, 1);
  const gl = renderer.getContext();
  const pixel = new Uint8Array(4);
  return {
    // One frame at the view angle (degrees): drawn and finished, as a frame the user sees.
    frame(angle) {
      const a = (angle * Math.PI) / 180;
      camera.position.set(60 * Math.cos(a), 60 * Math.sin(a), 40);
      camera.lookAt(0, 0, 0);
      renderer.render(scene, camera);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel); // waits for the drawing
    },
  };
}
