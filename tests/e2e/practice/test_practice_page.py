#!/usr/bin/env python3
"""The practice page in headless Chromium, served by practice/serve:
- its screenshots equal the template files wherever the page drew a template's sprite;
- a seed deals the same game every time;
- a bad ?state= shows an error, draws no table and reaches the server's log.
Exits 77 (skipped) when Chromium is not installed.

    test_practice_page.py SOURCE_DIR"""

import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

kSkip = 77
kChromeFlags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--force-device-scale-factor=1', '--window-size=1024,768', '--hide-scrollbars']
kFelt = (12, 84, 56)


def chromium():
    for name in ('chromium', 'chromium-browser', 'google-chrome'):
        if shutil.which(name):
            return shutil.which(name)
    return None


def run(extra, url):
    profile = tempfile.mkdtemp(prefix='practice-e2e-')
    try:
        cmd = [chromium()] + kChromeFlags + [f'--user-data-dir={profile}'] + extra + [url]
        return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=90,
                              check=False).stdout.decode('utf-8', 'replace')
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def truth(url):
    dom = run(['--dump-dom'], url)
    match = re.search(r'<pre id="truth">(.*?)</pre>', dom, re.S)
    if not match:
        raise AssertionError(f'no ground truth in the page for {url}')
    return json.loads(html.unescape(match.group(1))), dom


def screenshot(url, path):
    run([f'--screenshot={path}'], url)
    return pixels.read_png(path)


def main(argv):
    source = argv[1]
    if chromium() is None:
        print('SKIP: chromium is not installed; the practice page tests need it')
        return kSkip
    global pixels
    sys.path.insert(0, os.path.join(source, 'practice', 'pylib'))
    import pixels  # noqa: E402
    sys.path.insert(0, os.path.join(source, 'tests', 'integration', 'practice'))
    import check_fixtures  # noqa: E402

    templates = check_fixtures.load_templates(source)
    tmp = tempfile.mkdtemp(prefix='practice-e2e-')
    log_path = os.path.join(tmp, 'events.jsonl')
    server = subprocess.Popen([sys.executable, os.path.join(source, 'practice', 'serve'), '0',
                               log_path], stdout=subprocess.PIPE, text=True)
    failures = []
    try:
        port = int(server.stdout.readline().split()[1])
        base = f'http://127.0.0.1:{port}/index.html'

        states = [
            {'screen': 'table', 'phase': 'draw', 'anchor': [512, 384], 'tokens': 1234567,
             'bet': 2, 'looks': {'anchor': '998', 'held': 2, 'tokenFont': 2},
             'cards': [{'rank': 'A', 'suit': 'S', 'held': True}, {'rank': 10, 'suit': 'H'},
                       {'wild': 'W'}, {'rank': 'Q', 'suit': 'D', 'style': 2, 'held': True},
                       {'wild': 'strip', 'style': 2}]},
            {'screen': 'table', 'phase': 'bet', 'anchor': [300, 700], 'tokens': 89,
             'bet': 3, 'looks': {'anchor': '175'},
             'cards': [{'rank': r, 'suit': s, 'style': 2} for r, s in
                       (('K', 'C'), ('J', 'S'), ('2', 'D'), ('9', 'H'), ('5', 'C'))]},
            {'screen': 'table', 'phase': 'pick', 'anchor': [570, 382], 'bet': 1,
             'looks': {'anchor': '996'}, 'picks': [None] * 15 + [5]},
            {'screen': 'table', 'phase': 'prompt', 'anchor': [400, 500],
             'looks': {'anchor': '997', 'prompt': 2}},
            {'screen': 'button', 'anchor': [200, 100]},
        ]
        seen = set()
        for i, state in enumerate(states):
            url = base + '?state=' + urllib.parse.quote(json.dumps(state))
            record, _ = truth(url)
            if 'error' in record:
                failures.append(f'state {i} was refused: {record["error"]}')
                continue
            shot = screenshot(url, os.path.join(tmp, f'shot{i}.png'))
            for tid, left, top in check_fixtures.placements(record['draws'], templates,
                                                             (1024, 768)):
                tpl = pixels.read_bmp(os.path.join(source, 'res', 'templates', f'{tid}.bmp'))
                crop = shot.crop(left, top, tpl.width, tpl.height)
                if crop.rows != tpl.rows:
                    failures.append(f'state {i}: screenshot differs from template {tid} '
                                    f'at {left},{top}')
                seen.add(tid)
        print(f'templates compared with screenshots: {sorted(seen)}')

        first, _ = truth(base + '?seed=7')
        again, _ = truth(base + '?seed=7')
        if first != again or first['state']['seed'] != 7:
            failures.append('the same seed gave different games')

        bad = ['{"screen":"table",', json.dumps({'screen': 'table', 'anchor': [5000, 10]}),
               json.dumps({'screen': 'table', 'anchor': [400, 500], 'cards': [{'rank': 1}]}),
               json.dumps({'screen': 'table', 'anchor': [400, 500], 'phase': 'draw'})]
        for i, text in enumerate(bad):
            url = base + '?state=' + urllib.parse.quote(text)
            record, dom = truth(url)
            if 'error' not in record or 'bad state' not in dom:
                failures.append(f'bad state {text!r} showed no error')
            shot = screenshot(url, os.path.join(tmp, f'bad{i}.png'))
            if any(shot.get(x, y) == kFelt for y in range(0, 768, 4) for x in range(0, 1024, 4)):
                failures.append(f'bad state {text!r} drew part of a table')
        deadline = time.monotonic() + 10
        errors = 0
        while time.monotonic() < deadline:
            with open(log_path) as log:
                errors = sum(1 for line in log if json.loads(line).get('type') == 'error')
            if errors >= len(bad):
                break
            time.sleep(0.2)
        if errors < len(bad):
            failures.append(f'the log holds {errors} error events, expected {len(bad)}')
    finally:
        server.terminate()
        server.wait(timeout=10)
        shutil.rmtree(tmp, ignore_errors=True)
    for failure in failures:
        print('FAIL:', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
