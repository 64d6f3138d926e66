#!/usr/bin/env bash
# Plants known bugs one at a time and checks that the fuzzers find them: for each
# plant, patch a copy of the source, build the plant's target, run it from the seeds
# for at most SECONDS (default 60) and report found or not found with the time.
# Usage: fuzz/plant.sh [SECONDS] [PLANT...]   (run from anywhere; needs clang-14)
# Exits non-zero when a plant is not found or no longer applies.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
work=${PLANT_DIR:-$repo/build-plant}
workers=${PLANT_WORKERS:-6}

# name | target | file | perl substitution (must change the file)
plants=(
  "table_append|model_reader|src/mesh/MeshStore.h|s/if \(count_ >= Capacity\) RaiseTableFull/if (count_ > Capacity) RaiseTableFull/"
  "table_append_dump|dump_restore|src/mesh/MeshStore.h|s/if \(count_ >= Capacity\) RaiseTableFull/if (count_ > Capacity) RaiseTableFull/"
  "face_check|model_reader|src/mesh/MeshStore.cpp|s/if \(!vtnm\.Holds\(f\.normalIndex\)\)/if (f.normalIndex < 0 || f.normalIndex > vtnm.Count())/"
  "back_reference|block_reader|src/texture/compr.cpp|s/if \(distance > static_cast<size_t>\(op - block\)\)\n(\s*throw)/if (distance > static_cast<size_t>(op - block) + 1)\n\$1/"
  "bitmap_size|bitmap|src/platform/Bitmap.cpp|s/x >= image_->width\(\)/x > image_->width()/"
  "material_entries|model_reader|src/mesh/ModelReader.cpp|s/if \(count_ < kMaxMaterialEntries\) entries_/if (count_ <= kMaxMaterialEntries) entries_/"
  "integer_overflow|numbers|src/platform/Format.cpp|s/\n\s*if \(v > 2147483648LL\) return false;//"
  "ini_line_end|ini|src/platform/IniFile.cpp|s/if \(line\.end > pos && text\[line\.end - 1\] == '\\\\r'\)/if (text[line.end - 1] == '\\\\r')/"
  "wildcard_tail|paths|src/platform/Paths.cpp|s/while \(\*mask == '\*'\) \+\+mask;\n(\s*return)/if (*mask == '*') ++mask;\n\$1/"
)

run_plant() {
  local name=$1 target=$2 file=$3 subst=$4
  local dir=$work/$name
  rm -rf "$dir" && mkdir -p "$dir/src"
  (cd "$repo" && cp -r CMakeLists.txt cmake src fuzz tools "$dir/src/" && mkdir -p "$dir/src/tests" "$dir/src/.ci" &&
     cp -r tests/fixtures "$dir/src/tests/" && cp .ci/lsan.supp "$dir/src/.ci/")
  perl -0pi -e "$subst" "$dir/src/$file"
  if cmp -s "$repo/$file" "$dir/src/$file"; then
    echo "$name: the plant no longer applies to $file; update plant.sh"; return 1
  fi
  if ! { cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMO_FUZZ=ON \
           -DCMAKE_CXX_COMPILER=clang++-14 && cmake --build "$dir/build" -j2 --target "fuzz_$target" make_seeds; } \
         >"$dir/build.log" 2>&1; then
    echo "$name: build failed (see $dir/build.log)"; return 1
  fi
  (
    FUZZ_BUILD=$dir/build
    # shellcheck source=common.sh
    source "$dir/src/fuzz/common.sh"
    fuzz_seeds "$dir/seeds"
    mkdir -p "$dir/corpus"
    local start end rc=0
    start=$(date +%s%N)
    # shellcheck disable=SC2046
    "$dir/build/bin/fuzz_$target" -max_total_time="$seconds" $(fuzz_options "$target" "$dir/seeds/$target") \
      -artifact_prefix="$dir/" "$dir/corpus" "$dir/seeds/$target" >"$dir/fuzz.log" 2>&1 || rc=$?
    end=$(date +%s%N)
    local took runs
    took=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e9 }')
    runs=$(grep -oE '^#[0-9]+' "$dir/fuzz.log" | tail -1 | tr -d '#')
    if [ "$rc" -ne 0 ] && compgen -G "$dir/crash-*" >/dev/null; then
      local why
      why=$(grep -m1 -E 'fuzz check failed|ERROR: (AddressSanitizer|libFuzzer)|runtime error|Assertion' "$dir/fuzz.log" |
            sed -E 's/^==[0-9]+==//; s/^[^:]*: runtime error/runtime error/')
      printf '%-17s %-13s found in %5s s (%s runs): %s\n' "$name" "$target" "$took" "${runs:-0}" "${why:0:110}"
    else
      printf '%-17s %-13s NOT FOUND in %s s (%s runs)\n' "$name" "$target" "$seconds" "${runs:-0}"
      return 1
    fi
  )
}

mkdir -p "$work"
rm -f "$work"/*.result
names=()
for p in "${plants[@]}"; do
  IFS='|' read -r name target file subst <<<"$p"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  while [ "$(jobs -rp | wc -l)" -ge "$workers" ]; do wait -n || true; done
  names+=("$name")
  { if run_plant "$name" "$target" "$file" "$subst" 2>/dev/null; then echo ok >"$work/$name.result"; fi; } &
done
wait
fail=0
for name in "${names[@]}"; do [ -f "$work/$name.result" ] || fail=1; done
exit $fail
