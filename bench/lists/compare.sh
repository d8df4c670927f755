#!/usr/bin/env bash
# Times the text lists against outside tools on the same data, in one run:
#   KillDuplicates on a 1,000,000-line text box   vs  awk '!seen[$0]++'
#   LoadFromFile / SaveToFile of a 100 MB list file vs  iconv -f WINDOWS-1252 -t UTF-16LE
# and prints the medians of several repetitions and their ratios (ours / tool), and
# the time per call of Add, Count and Line on text boxes of growing size.
# Usage: bench/lists/compare.sh [build folder] [repetitions]
# The build folder is a Release build with -DTARNEL_BENCH=ON (default build/lists-bench).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/lists-bench}"
reps="${2:-5}"
bench="$build/bench/bench_lists"
[ -x "$bench" ] || { echo "bench_lists fehlt in $build (Release-Build mit -DTARNEL_BENCH=ON)" >&2; exit 1; }

data="$build/bench-data/lists"
mkdir -p "$data"
export TARNEL_BENCH_DATA="$data"

python3 - "$data" <<'PY'
import os, random, sys
data = sys.argv[1]
rnd = random.Random(42)
letters = 'abcdefghijklmnopqrstuvwxyz'

lines_file = os.path.join(data, 'lines-1m.txt')
if not os.path.exists(lines_file):
    # 500,000 distinct lines of about 30 characters, each once more at a random place.
    def line(i):
        words = []
        while sum(len(w) + 1 for w in words) < rnd.randint(20, 40):
            words.append(''.join(rnd.choice(letters) for _ in range(rnd.randint(3, 9))))
        return ' '.join(words) + ' %d' % i
    unique = [line(i) for i in range(500_000)]
    lines = unique + unique
    rnd.shuffle(lines)
    with open(lines_file, 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')

big_file = os.path.join(data, 'list-100mb.txt')
if not os.path.exists(big_file):
    # Windows-1252 lines with umlauts, the euro sign and typographic quotes.
    alphabet = letters + 'äöüßÄÖÜ€„“–é'
    block = []
    for i in range(20_000):
        text = ' '.join(''.join(rnd.choice(alphabet) for _ in range(rnd.randint(3, 10)))
                        for _ in range(rnd.randint(3, 7)))
        block.append(text)
    chunk = ('\r\n'.join(block) + '\r\n').encode('cp1252')
    with open(big_file, 'wb') as f:
        for _ in range(100 * 1024 * 1024 // len(chunk) + 1):
            f.write(chunk)
PY

python3 - "$bench" "$data" "$reps" <<'PY'
import json, statistics, subprocess, sys, time
bench, data, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])

def seconds(command, **kw):
    start = time.perf_counter()
    subprocess.run(command, check=True, **kw)
    return time.perf_counter() - start

# Ours and the tools take turns, so that a change in the machine's load meets both.
ours, counters, awk, iconv = {}, {}, [], []
for rep in range(reps):
    out = f'{data}/../lists-{rep}.json'
    subprocess.run([bench, '--benchmark_format=json', f'--benchmark_out={out}', '--benchmark_out_format=json'],
                   check=True, stdout=subprocess.DEVNULL)
    for b in json.load(open(out))['benchmarks']:
        name = b['run_name']
        ours.setdefault(name, []).append(b['real_time'] / 1000.0)
        for key in ('add_ns', 'count_ns', 'line_ns'):
            if key in b:
                counters.setdefault(name, {}).setdefault(key, []).append(b[key])
    with open('/dev/null', 'wb') as null:
        awk.append(seconds(['awk', '!seen[$0]++', f'{data}/lines-1m.txt'], stdout=null))
    with open(f'{data}/iconv-out.txt', 'wb') as target:
        iconv.append(seconds(['iconv', '-f', 'WINDOWS-1252', '-t', 'UTF-16LE', f'{data}/list-100mb.txt'], stdout=target))

med = statistics.median
print(f'medians of {reps} runs')
print(f'{"measure":44} {"ours":>10} {"tool":>10} {"ratio":>7}')
def row(label, name, tool):
    print(f'{label:44} {med(ours[name]) * 1000:8.0f}ms {med(tool) * 1000:8.0f}ms {med(ours[name]) / med(tool):7.2f}')
row("KillDuplicates, 1M lines (awk '!seen[$0]++')", 'KillDuplicatesTextBox/iterations:1', awk)
row('LoadFromFile text box, 100 MB (iconv)', 'LoadFromFileTextBox/iterations:1', iconv)
row('LoadFromFile plain list, 100 MB (iconv)', 'LoadFromFilePlainList/iterations:1', iconv)
row('SaveToFile text box, 100 MB (iconv)', 'SaveToFileTextBox/iterations:1', iconv)
print()
print(f'{"Add + Count + random Line, time per call":44} {"Add":>9} {"Count":>9} {"Line":>9}')
for n in ('250000', '1000000', '2000000'):
    c = counters[f'TextBoxAddCountLine/{n}']
    print(f'{"  " + n + " lines":44} {med(c["add_ns"]):7.0f}ns {med(c["count_ns"]):7.0f}ns {med(c["line_ns"]):7.0f}ns')
PY
