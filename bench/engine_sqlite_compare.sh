#!/usr/bin/env bash
# Runs engine_bench and then the equivalent statements in the sqlite3 shell on the same generated
# member tables, so the engine's overhead over plain SQLite shows in one run.
# Usage: bench/engine_sqlite_compare.sh [build dir]
set -euo pipefail
build="${1:-build}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
MATCHDESK_BENCH_DIR="$dir" "$build/bin/engine_bench" --benchmark_min_time=0.2
echo
echo "sqlite3 shell, same tables (f17 = 学历, f4 = 性别, f3 = 姓名):"
for n in 1000 10000 100000; do
  db="$dir/members_$n.edb"
  [ -f "$db" ] || continue
  for label in "tree filter copy" "keyword copy" "sort by name" "count where"; do
    rm -f "$dir/out.db"
    case "$label" in
      "tree filter copy") sql="ATTACH '$dir/out.db' AS o; CREATE TABLE o.r AS SELECT f2,f3,f4,f5,f6,f17,f21 FROM records WHERE f17='本科';" ;;
      "keyword copy") sql="ATTACH '$dir/out.db' AS o; ATTACH '$dir/members_$n.edt' AS m; CREATE TABLE o.r AS SELECT r.* FROM records r LEFT JOIN m.memo mm USING(rid) WHERE instr(r.f19,'朝阳区建国路42号')>0 OR instr(r.f3,'朝阳区建国路42号')>0 OR instr(mm.f30,'朝阳区建国路42号')>0;" ;;
      "sort by name") sql="ATTACH '$dir/out.db' AS o; CREATE TABLE o.r AS SELECT * FROM records ORDER BY f3;" ;;
      "count where") sql="SELECT count(*) FROM records WHERE f4='女';" ;;
    esac
    start=$(date +%s%N)
    sqlite3 "$db" "$sql" >/dev/null
    end=$(date +%s%N)
    printf '%-18s %7d members: %8.1f ms\n' "$label" "$n" "$(echo "($end - $start) / 1000000" | bc -l)"
  done
done
