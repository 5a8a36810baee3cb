# Sourced by the benchmark scripts: builds the given targets in a Release
# build of their own (build-release/, without the tests), whose folder is
# then in $build.
release_build() {
  build=build-release
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  [[ -f $build/CMakeCache.txt ]] ||
    cmake -S . -B $build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DTRIMWELL_TESTS=OFF >/dev/null
  cmake -S . -B $build >/dev/null  # picks up new cmake fragments
  cmake --build $build --target "$@"
}
