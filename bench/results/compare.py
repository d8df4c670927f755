#!/usr/bin/env python3
"""Times filtering and sorting the page "Tabelle" on 100,000 rows beside a plain
std::sort of the same texts, all in one run of bench_results, and prints the medians,
their ratios to std::sort and whether each stays within 100 ms; and the table of
four sources of 25,000 suggestions each ("Alle"), joined and sorted, within 300 ms.

    bench/results/compare.py BUILD/bench/bench_results [--repetitions N]
"""
import argparse
import json
import subprocess

LIMIT_MS = 100.0
# The table of every source: four sources of 25,000 suggestions joined, taken and sorted.
JOINED_LIMIT_MS = 300.0
CHECKED = {
    "BM_SortBySuggestionFirstClick": "Sortieren nach Suchvorschlag (erster Klick)",
    "BM_SortBySuggestionAgain": "Sortieren nach Suchvorschlag (nochmals)",
    "BM_SortByHits": "Sortieren nach Treffer",
    "BM_Filter": "Filtern",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--repetitions", type=int, default=9)
    args = parser.parse_args()
    out = subprocess.run([args.bench, f"--benchmark_repetitions={args.repetitions}",
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    medians = {b["run_name"]: b["real_time"] for b in json.loads(out)["benchmarks"]
               if b.get("aggregate_name") == "median"}
    baseline = medians["BM_StdSortOfTheTexts"]
    print(f"{'std::sort der 100.000 Texte':45s} Median {baseline:7.1f} ms")
    failed = False
    for name, label in CHECKED.items():
        ms = medians[name]
        ok = ms <= LIMIT_MS
        failed |= not ok
        print(f"{label:45s} Median {ms:7.1f} ms  ({ms / baseline:4.2f} x std::sort, "
              f"Grenze {LIMIT_MS:.0f} ms: {'ok' if ok else 'ZU LANGSAM'})")
    joined = medians["BM_AllSourcesTableBuiltAndSorted"]
    joined_ok = joined <= JOINED_LIMIT_MS
    failed |= not joined_ok
    print(f"{'Alle: 4 x 25.000 verbunden und sortiert':45s} Median {joined:7.1f} ms  "
          f"({joined / baseline:4.2f} x std::sort, Grenze {JOINED_LIMIT_MS:.0f} ms: "
          f"{'ok' if joined_ok else 'ZU LANGSAM'})")
    print(f"{'Alle im Fenster, Verlauf gelesen (Info)':45s} Median "
          f"{medians['BM_AllSourcesPageOfTheWindow/1']:7.1f} ms")
    print(f"{'Alle im Fenster, erneut (Info)':45s} Median "
          f"{medians['BM_AllSourcesPageOfTheWindow/0']:7.1f} ms")
    print(f"{'Zeilen übernehmen (zur Information)':45s} Median {medians['BM_SetRows']:7.1f} ms")
    print(f"{'Ränge der Vorschläge im Hintergrund (Info)':45s} Median "
          f"{medians['BM_SuggestionRanksBesideTheWindow']:7.1f} ms")
    raise SystemExit(1 if failed else 0)


if __name__ == "__main__":
    main()
