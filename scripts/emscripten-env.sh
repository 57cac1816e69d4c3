# Sourced by the web scripts: Emscripten's JavaScript optimizer loads
# Debian's acorn, which a Node.js that is not Debian's finds only through
# NODE_PATH (the folder of Debian's node modules).
acorn="$(dpkg -L node-acorn 2>/dev/null | grep '/acorn$' || true)"
acorn="${acorn%%$'\n'*}"
if [ -n "$acorn" ]; then
  export NODE_PATH="$(dirname "$acorn")${NODE_PATH:+:$NODE_PATH}"
fi
