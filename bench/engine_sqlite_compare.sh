#!/usr/bin/env bash
# Times the record engine's bulk operations on a generated member table against the sqlite3 shell doing
# exactly the same work on the same files: the same statements over the same fields (31 for the keyword),
# the new table's schema rows, its memo file, record ids renumbered from 1, the GB18030 collation and the
# date function (the extension gb18030collation built with the benchmarks).
#
# Both sides alike:
# - the same settings: the shell's connection gets what the engine sets on every connection to a table
#   (synchronous FULL, temporary tables in memory, no mapping of the files, the default page cache, the
#   rollback journal of the source and none on the new files; the merge's larger temporary cache);
# - both timed inside their process, by a clock around the operation: the engine's by Google Benchmark, the
#   shell's by md_bench_start()/md_bench_stop() of the extension around its statements. Neither side's
#   program start is counted;
# - the same span: the first operation of a program run (a fresh engine program, a fresh shell) counts the
#   table's open on both sides (the engine's RecordTable::open(), the shell's settings and first reading of
#   the files' schema); steady, both sides run the operation once untimed first and have their files open.
# Engine and shell take turns rep by rep; the medians and their ratio are printed. The machine may be busy
# with other work: CPU times stand beside wall times; pin the run to idle cores (taskset -c 6,7 ...).
# A million members: bench/engine_sqlite_compare.sh build 1000000 (generated once into the folder
# MATCHDESK_BENCH_DIR names, when set, and kept there for later runs).
# Usage: bench/engine_sqlite_compare.sh [build dir] [members, default 100000] [reps, default 5]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
n="${2:-100000}"
reps="${3:-5}"
if [ -n "${MATCHDESK_BENCH_DIR:-}" ]; then
  dir="$MATCHDESK_BENCH_DIR"
  mkdir -p "$dir"
else
  dir="$(mktemp -d)"
  trap 'rm -rf "$dir"' EXIT
  export MATCHDESK_BENCH_DIR="$dir"
fi
export MATCHDESK_BENCH_MEMBERS="$n"
ext="$build/bin/gb18030collation"
src="$dir/members_$n"

# A benchmark case's time of one operation, in milliseconds (the mean of as many as fit into 0.3 s).
# A benchmark named with N stands for its cases at this size ("BM_MergeFolder/N/0/").
# With "first" as $3, the first operation of a fresh program run alone.
engine_ms() {
  local filter="^$2/$n\$" min=0.3 first=0
  case "$2" in ^*) filter="$2" ;; *N*) filter="^${2//N/$n}" ;; esac
  if [ "${3:-}" = first ]; then min=0.000001; first=1; fi
  MATCHDESK_BENCH_FIRST=$first "$build/bin/$1" --benchmark_filter="$filter" --benchmark_min_time=$min \
    --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_/ { print $3, $4 }'
}

# What the engine sets on each connection to a table, set in the shell as well.
settings="PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=0;"

# The statements of operation $1 in the shell ($dir/$1.sql; the files it opens in $dir/$1.open, by default
# the member table's memo file, the record file being the shell's main database; what each run needs
# beforehand, untimed, in $dir/$1.prep), timed from md_bench_start() to md_bench_stop() (wall and the
# shell's CPU time), the mean of three runs after one untimed run. With "first" as $2, the operation once in
# a fresh shell, timed from before the settings and the opening of the files.
shell_ms() {
  rm -f "$dir"/*.copying.*
  local runs=3 k main="${main_db[$1]:-$src.edb}" open="ATTACH '$src.edt' AS m;" prep=""
  if [ -f "$dir/$1.open" ]; then open="$(cat "$dir/$1.open")"; fi
  if [ -f "$dir/$1.prep" ]; then prep="$(cat "$dir/$1.prep")"; fi
  if [ "${2:-}" = first ]; then runs=1; fi
  {
    if [ $runs -gt 1 ]; then
      echo "$settings"
      echo "$open"
      echo "$prep"
      cat "$dir/$1.sql"
    fi
    for ((k = 0; k < runs; k++)); do
      echo "$prep"
      echo "SELECT md_bench_start();"
      if [ $runs -eq 1 ]; then
        echo "$settings"
        echo "$open"
      fi
      cat "$dir/$1.sql"
      echo "SELECT md_bench_stop();"
    done
  } | sqlite3 -bail -cmd ".load $ext" "$main" |
    awk -v r="$runs" '/^Bench time: / { t += $3; c += $4 } END { printf "%.1f %.1f\n", t / r, c / r }'
}

# The moves of a new table's files over the previous result, named by their final names (out.edb ...).
moves() {
  local name
  for name in "$@"; do
    echo "SELECT md_rename('$dir/${name%.*}.copying.${name##*.}', '$dir/$name');"
  done
}

cols() { # cols PREFIX FROM TO: PREFIX.fFROM,...,PREFIX.fTO
  local out="" i
  for ((i = $2; i <= $3; i++)); do out+="${out:+,}$1f$i"; done
  echo "$out"
}

# The layout of a new table in schema $1 (memo file in $2 when given) with the source fields $3 (positions).
schema() {
  local t="$1" tm="$2" i=1 p records="" memo=""
  echo "CREATE TABLE $t.meta(k TEXT PRIMARY KEY, v TEXT);"
  echo "CREATE TABLE $t.fields(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT NULL, size INTEGER NOT NULL);"
  echo "INSERT INTO $t.meta VALUES('format','matchdesk-table'),('version','1');"
  for p in $3; do
    echo "INSERT INTO $t.fields SELECT $i, name, type, size FROM ${4:-main}.fields WHERE pos = $p;"
    if [ -n "$tm" ] && [ "$p" -ge 30 ]; then
      memo+=", f$i $([ "$p" -eq 32 ] && echo BLOB || echo TEXT)"
    else
      records+=", f$i TEXT"
    fi
    i=$((i + 1))
  done
  echo "CREATE TABLE $t.records(rid INTEGER PRIMARY KEY, del INTEGER NOT NULL DEFAULT 0$records);"
  if [ -n "$tm" ]; then
    echo "INSERT INTO $t.meta VALUES('memo','bench');"
    echo "CREATE TABLE $tm.meta(k TEXT PRIMARY KEY, v TEXT);"
    echo "INSERT INTO $tm.meta VALUES('format','matchdesk-table-memo'),('token','bench');"
    echo "CREATE TABLE $tm.memo(rid INTEGER PRIMARY KEY$memo);"
  fi
}

all_fields="$(seq -s ' ' 1 32)"
display_fields="2 3 4 5 6 17 21" # 卡号 姓名 性别 出生年月日 民族 学历 联系电话一
display_source="r.f2,r.f3,r.f4,r.f5,r.f6,r.f17,r.f21"

# The whole member records chosen by WHERE $1 (in the order $2) into out.edb/out.edt, through the list of
# the chosen ids that numbers the new records; the memo file is joined where the condition reads it.
whole_copy() {
  cat <<EOF
ATTACH '$dir/out.copying.edb' AS t; ATTACH '$dir/out.copying.edt' AS tm;
PRAGMA t.journal_mode=OFF; PRAGMA tm.journal_mode=OFF;
BEGIN;
$(schema t tm "$all_fields")
CREATE TEMP TABLE pick(n INTEGER PRIMARY KEY, rid INTEGER NOT NULL);
INSERT INTO temp.pick(rid) SELECT r.rid FROM main.records r$(case "$1" in *mm.*) echo " LEFT JOIN m.memo mm ON mm.rid = r.rid" ;; esac) $1 ORDER BY ${2:-r.rid};
INSERT INTO t.records(rid,del,$(cols "" 1 29)) SELECT p.n,r.del,$(cols r. 1 29) FROM temp.pick p JOIN main.records r ON r.rid = p.rid ORDER BY p.n;
INSERT INTO tm.memo(rid,f30,f31,f32) SELECT p.n,mm.f30,mm.f31,mm.f32 FROM temp.pick p JOIN m.memo mm ON mm.rid = p.rid ORDER BY p.n;
DROP TABLE temp.pick;
COMMIT;
DETACH t; DETACH tm;
$(moves out.edb out.edt)
EOF
}

# Showing a query result: the members chosen by WHERE $1 into out.edb/out.edt with all fields and into
# res.edb with the display fields, from one list of the chosen ids, in one transaction.
query_copy() {
  cat <<EOF
ATTACH '$dir/out.copying.edb' AS t; ATTACH '$dir/out.copying.edt' AS tm; ATTACH '$dir/res.copying.edb' AS t1;
PRAGMA t.journal_mode=OFF; PRAGMA tm.journal_mode=OFF; PRAGMA t1.journal_mode=OFF;
BEGIN;
$(schema t tm "$all_fields")
$(schema t1 "" "$display_fields")
CREATE TEMP TABLE pick(n INTEGER PRIMARY KEY, rid INTEGER NOT NULL);
INSERT INTO temp.pick(rid) SELECT r.rid FROM main.records r$(case "$1" in *mm.*) echo " LEFT JOIN m.memo mm ON mm.rid = r.rid" ;; esac) $1 ORDER BY r.rid;
INSERT INTO t.records(rid,del,$(cols "" 1 29)) SELECT p.n,r.del,$(cols r. 1 29) FROM temp.pick p JOIN main.records r ON r.rid = p.rid ORDER BY p.n;
INSERT INTO tm.memo(rid,f30,f31,f32) SELECT p.n,mm.f30,mm.f31,mm.f32 FROM temp.pick p JOIN m.memo mm ON mm.rid = p.rid ORDER BY p.n;
INSERT INTO t1.records(rid,del,$(cols "" 1 7)) SELECT p.n,r.del,$display_source FROM temp.pick p JOIN main.records r ON r.rid = p.rid ORDER BY p.n;
DROP TABLE temp.pick;
COMMIT;
DETACH t; DETACH tm; DETACH t1;
$(moves out.edb out.edt res.edb)
EOF
}

# The merge of the import benchmark's folder (the source, source_master: members whose card numbers are
# not stored yet) into a copy of its member table (stored_master), with new record ids after the last one,
# after the checks the engine makes: the source's texts against the fields' sizes in GB18030 bytes and the
# photo for its storage class, the members without a card number counted, the card numbers of the target in
# an index that the source's card numbers are looked up in (each kept once, the first); the kept members
# appended with their memo rows. Temporary tables in memory, as the engine keeps them.
merge_sql() {
  local sizes="" i
  for ((i = 1; i <= 29; i++)); do
    sizes+="${sizes:+ OR }md_gb18030_length(r.f$i) > $(sqlite3 "$src.edb" "SELECT size FROM fields WHERE pos = $i")"
  done
  # A card number that is empty or white space only.
  local blank="trim(coalesce(r.f2, ''), char(32,9,10,11,12,13,133,160,5760,8192,8193,8194,8195,8196,8197,8198,8199,8200,8201,8202,8232,8233,8239,8287,12288)) = ''"
  local kept="r.rid IN (SELECT rid FROM temp.keys WHERE rid IS NOT NULL)"
  echo ".shell cp '$dir/stored_master.edb' '$dir/merged.edb'; cp '$dir/stored_master.edt' '$dir/merged.edt'" \
    > "$dir/merge.prep"
  echo "" > "$dir/merge.open" # the merge opens its tables itself, as the engine's merge does
  cat <<EOF
ATTACH '$dir/merged.edb' AS d; ATTACH '$dir/merged.edt' AS dm;
ATTACH '$dir/source_master.edb' AS s; ATTACH '$dir/source_master.edt' AS sm;
PRAGMA d.journal_mode=DELETE; PRAGMA dm.journal_mode=DELETE; PRAGMA temp.cache_size=-131072;
BEGIN IMMEDIATE;
SELECT EXISTS(SELECT 1 FROM s.records r LEFT JOIN sm.memo mm ON mm.rid = r.rid WHERE $sizes OR typeof(mm.f32) NOT IN ('blob', 'null'));
SELECT count(*) FROM s.records r WHERE $blank;
CREATE TEMP TABLE keys(k PRIMARY KEY, rid INTEGER) WITHOUT ROWID;
INSERT OR IGNORE INTO temp.keys(k) SELECT f2 FROM d.records WHERE f2 IS NOT NULL;
INSERT OR IGNORE INTO temp.keys(k, rid) SELECT r.f2, r.rid FROM s.records r WHERE NOT $blank ORDER BY r.rid;
SELECT count(*) FROM temp.keys WHERE rid IS NOT NULL;
INSERT INTO d.records(rid,del,$(cols "" 1 29)) SELECT r.rid + $n,r.del <> 0,$(cols r. 1 29) FROM s.records r WHERE $kept ORDER BY r.rid;
INSERT INTO dm.memo(rid,f30,f31,f32) SELECT r.rid + $n,mm.f30,mm.f31,mm.f32 FROM s.records r LEFT JOIN sm.memo mm ON mm.rid = r.rid WHERE $kept ORDER BY r.rid;
DROP TABLE temp.keys;
COMMIT;
DETACH d; DETACH dm; DETACH s; DETACH sm;
EOF
}

keyword_where() { # the 31 searched fields of the keyword queries
  local w="" i
  for ((i = 1; i <= 29; i++)); do w+="${w:+ OR }instr(r.f$i, '$1') > 0"; done
  echo "WHERE ($w OR instr(mm.f30, '$1') > 0 OR instr(mm.f31, '$1') > 0)"
}

cat > "$dir/tree.sql" <<EOF
ATTACH '$dir/out.copying.edb' AS t; PRAGMA t.journal_mode=OFF;
BEGIN;
$(schema t "" "$display_fields")
INSERT INTO t.records(del,$(cols "" 1 7)) SELECT r.del,$display_source FROM main.records r WHERE r.f17 = '本科' ORDER BY r.rid;
COMMIT;
DETACH t;
$(moves out.edb)
EOF
whole_copy "$(keyword_where 朝阳区建国路42号)" > "$dir/keyword.sql"
whole_copy "" "coalesce(r.f3, '') COLLATE gb18030, r.rid" > "$dir/sort.sql"
printf 'SELECT count(*) FROM main.records r WHERE r.f4 = %s;\n' "'女'" > "$dir/count.sql"
query_copy "$(keyword_where 建国路42号)" > "$dir/keywordquery.sql"
query_copy "WHERE 0" > "$dir/emptyquery.sql"
# 民族 = 回族 OR 婚姻情况 = 丧偶 OR 月收入 = 5000以上 OR 身高 = 180 OR 登记时间 in 2010
query_copy "WHERE (r.f6 = '回族' OR r.f23 = '丧偶' OR r.f28 = '5000以上' OR r.f9 = '180' OR md_datetime(r.f1) BETWEEN 40179.0 AND 40543.0)" > "$dir/orquery.sql"

# operation label | benchmark program | benchmark | shell statements
ops=(
  "tree filter copy 学历=本科, 7 fields|engine_bench|BM_TreeFilterCopy|tree"
  "the same filter as a C++ routine|engine_bench|BM_TreeFilterCopyByRoutine|tree"
  "keyword filter over 31 fields, all fields and memo file|engine_bench|BM_KeywordFilterCopy|keyword"
  "sortTableByField 姓名 in GB18030 order|engine_bench|BM_SortByField|sort"
  "count where 性别=女|engine_bench|BM_CountWhere|count"
  "count where 性别=女 as a C++ routine|engine_bench|BM_CountWhereByRoutine|count"
  "keyword query (two copies, few hits)|queries_bench|BM_KeywordQueryFew|keywordquery"
  "keyword query, empty keyword|queries_bench|BM_KeywordQueryEmpty|emptyquery"
  "OR query over 4 rows + dates|queries_bench|BM_CombinedOrFourRowsAndDates|orquery"
  "merge of a folder (appendRecordsFrom and its checks)|import_bench|BM_MergeFolder/N/0/|merge"
  "csv export, 29 fields, GB18030|export_bench|BM_TextCsvOfKeptTable|csv"
)
# Not the same work on both sides, so outside the comparison: the engine reads the workbook (.xls), the shell
# the same rows from a csv file; then both make the same checks and store the same records and memo rows.
reference_ops=(
  "xls import 65 534 rows x 8 (shell: the same import from csv)|import_bench|^BM_ImportFullWorksheet|import"
)

engine_ms engine_bench BM_CountWhere > /dev/null # generates the member table
engine_ms queries_bench BM_KeywordQueryNone > /dev/null
engine_ms import_bench BM_MergeFolder/N/0/ > /dev/null # the folder and the member table it merges into
merge_sql > "$dir/merge.sql" # reads the field sizes of the member table just generated
engine_ms export_bench BM_TextCsvOfKeptTable > /dev/null # the export table and the engine's csv
# The workbook's rows as csv, an empty member table and the statements of the shell's import.
engine_ms import_bench ^BM_ShellImportSameWork > /dev/null
concat="coalesce(f1, '')"
for ((i = 2; i <= 29; i++)); do concat+=" || ',' || coalesce(f$i, '')"; done
# The export table's 29 fields, each followed by the separator, CR LF after each line, in GB18030, written by
# the shell's own output into a file that is closed before the clock stops.
declare -A main_db
main_db[csv]="$dir/export_$n.edb"
echo "" > "$dir/csv.open"
cat > "$dir/csv.sql" <<EOF
.headers off
.mode list
.separator "," "\r\n"
.output '$dir/shell.csv'
SELECT md_gb18030($concat || ',') FROM records ORDER BY rid;
.output stdout
.separator "|" "\n"
EOF
# The import's work in the shell (see BM_ShellImportSameWork): the same rows from csv into an empty member
# table, the same checks, the same stored records and memo rows, one transaction. Each run opens a fresh
# copy of the empty table first, untimed.
main_db[import]=":memory:"
echo "" > "$dir/import.open"
printf '%s\n' ".shell cp '$dir/empty_members.edb' '$dir/shell_imported.edb'; cp '$dir/empty_members.edt' '$dir/shell_imported.edt'" \
  ".open '$dir/shell_imported.edb'" ".load $ext" "$settings" > "$dir/import.prep"
echo ".read '$dir/shell_import.sql'" > "$dir/import.sql"
declare -A engine shell engine_cpu shell_cpu
for ((rep = 1; rep <= reps; rep++)); do
  for op in "${ops[@]}" "${reference_ops[@]}"; do
    IFS='|' read -r label program bench sql <<< "$op"
    for mode in first steady; do
      read -r wall cpu <<< "$(engine_ms "$program" "$bench" $mode)"
      engine[$mode$label]+=" $wall"
      engine_cpu[$mode$label]+=" $cpu"
      read -r wall cpu <<< "$(shell_ms "$sql" $mode)"
      shell[$mode$label]+=" $wall"
      shell_cpu[$mode$label]+=" $cpu"
    done
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v e="$1" -v s="$2" 'BEGIN { print (s > 0) ? e / s : 0 }'; }
row() { # row LABEL ENGINE SHELL ENGINE_CPU SHELL_CPU
  printf '| %-54s | %8.1f | %8.1f | %5.2f | %8.1f | %8.1f | %5.2f |\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4" "$5" \
    "$(ratio "$4" "$5")"
}
for mode in first steady; do
  if [ $mode = first ]; then
    printf '%s members, first operation of a program run, medians of %s interleaved runs (ms)\n' "$n" "$reps"
  else
    printf '\n%s members, steady (after a first untimed operation), medians of %s interleaved runs (ms)\n' "$n" "$reps"
  fi
  printf '| %-54s | %8s | %8s | %5s | %8s | %8s | %5s |\n' "operation" "engine" "shell" "ratio" "eng cpu" "sh cpu" "ratio"
  for op in "${ops[@]}"; do
    IFS='|' read -r label _ _ _ <<< "$op"
    row "$label" "$(echo "${engine[$mode$label]}" | median)" "$(echo "${shell[$mode$label]}" | median)" \
      "$(echo "${engine_cpu[$mode$label]}" | median)" "$(echo "${shell_cpu[$mode$label]}" | median)"
  done
  printf '| %-54s |\n' "for reference only, not the same work:"
  for op in "${reference_ops[@]}"; do
    IFS='|' read -r label _ _ _ <<< "$op"
    row "$label" "$(echo "${engine[$mode$label]}" | median)" "$(echo "${shell[$mode$label]}" | median)" \
      "$(echo "${engine_cpu[$mode$label]}" | median)" "$(echo "${shell_cpu[$mode$label]}" | median)"
  done
done

# The import's stored rows: the engine's member table after its last import against the shell's.
dump() { sqlite3 -quote "$1.edb" "SELECT * FROM records ORDER BY rid"; sqlite3 -quote "$1.edt" "SELECT * FROM memo ORDER BY rid"; }
if [ -n "$(dump "$dir/shell_imported" | head -c 1)" ] && cmp -s <(dump "$dir/data/数据库") <(dump "$dir/shell_imported"); then
  echo "import: the engine's and the shell's records and memo rows are identical ($(sqlite3 "$dir/shell_imported.edb" "SELECT count(*) FROM records") records)"
else
  echo "import: the engine's and the shell's stored rows DIFFER"
fi
if cmp -s "$dir/shell.csv" "$dir/export_$n.csv"; then
  echo "csv: the engine's file and the shell's are byte-identical ($(stat -c %s "$dir/shell.csv") bytes)"
else
  echo "csv: the engine's file and the shell's DIFFER"
fi

# The window's operations, engine only: medians of the runs, CPU time beside wall time.
printf '\nthe window'"'"'s work, engine only (ms; first operation of a program run, then steady)\n'
printf '| %-54s | %8s | %8s | %8s | %8s |\n' "operation" "first" "cpu" "steady" "cpu"
window_row() { # window_row LABEL PROGRAM BENCH
  local f="" fc="" s="" sc="" wall cpu k
  for ((k = 0; k < reps; k++)); do
    read -r wall cpu <<< "$(engine_ms "$2" "$3" first)"
    f+=" $wall" fc+=" $cpu"
    read -r wall cpu <<< "$(engine_ms "$2" "$3")"
    s+=" $wall" sc+=" $cpu"
  done
  printf '| %-54s | %8.1f | %8.1f | %8.1f | %8.1f |\n' "$1" "$(echo "$f" | median)" "$(echo "$fc" | median)" \
    "$(echo "$s" | median)" "$(echo "$sc" | median)"
}
window_row "区号\\邮编 search 南京 (qh read, qhcx written and shown)" tools_bench '^BM_AreaCodeSearch/city$'
window_row "区号\\邮编 search 0 (every record)" tools_bench '^BM_AreaCodeSearch/digit0$'
window_row "记录排序 → 姓名 and the list's refresh, 10 000" sort_bench '^BM_SortMembersByName/10000$'
window_row "记录排序 → 姓名 and the list's refresh, 100 000" sort_bench '^BM_SortMembersByName/100000$'
