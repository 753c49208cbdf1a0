#!/usr/bin/env bash
# Fuzzes the readers of outside files with libFuzzer (clang, AddressSanitizer and UBSan), not in CI.
#   tests/fuzz/run_fuzz.sh [gridTemplate|recordTable|spreadsheetReader|pdfText] [seconds] [workers]
# Findings land in build-fuzz/findings/<target>/; keep a real one in tests/fuzz/regressions/ so the
# regression test runs it from then on.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
target="${1:-gridTemplate}"
seconds="${2:-60}"
workers="${3:-1}"
build="$here/build-fuzz"
flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DMATCHDESK_BUILD_TESTS=OFF -DMATCHDESK_BUILD_BENCH=OFF -DMATCHDESK_FUZZ=ON >/dev/null
cmake --build "$build" --target "fuzz_$target"
case "$target" in
  gridTemplate) corpus_from="$here/tests/common/data/grid $here/tests/fuzz/regressions/grid_template" ;;
  recordTable) corpus_from="$here/tests/fuzz/regressions/record_table" ;;
  spreadsheetReader) corpus_from="$here/tests/reporting/data $here/tests/fuzz/regressions/spreadsheet_reader" ;;
  pdfText) corpus_from="$here/tests/fuzz/seeds/pdf_text $here/tests/fuzz/regressions/pdf_text" ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac
corpus="$build/corpus/$target"; findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
for d in $corpus_from; do [ -d "$d" ] && cp -n "$d"/* "$corpus"/ 2>/dev/null || true; done
if [ "$target" = spreadsheetReader ]; then
  # The workbook streams alone too, so most inputs reach the record reader past the compound file.
  rm -f "$corpus"/*.fods "$corpus"/*.py
  py=/usr/bin/python3; [ -x "$py" ] || py=python3
  "$py" "$here/tests/fuzz/extract_streams.py" "$corpus" "$corpus"/*.xls || true
fi
if [ "$target" = spreadsheetReader ] || [ "$target" = pdfText ]; then
  # Full stacks for leaks, so the suppressions can tell libgsf's and fontconfig's own from the reader's.
  export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$here/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
parallel=()
[ "$workers" -gt 1 ] && parallel=(-fork="$workers")
cd "$findings"
QT_QPA_PLATFORM=offscreen "$build/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -max_len=65536 "${parallel[@]}" "$corpus"
