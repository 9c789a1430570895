// The practice page's hit areas, run in node with a stand-in for the browser: a click presses
// an element only on that element's drawn pixels, and every point of every rectangle the
// companion clicks into for an element lands on it.
//
//     node --test tests/integration/practice/hit_areas.test.js
'use strict';

const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');
const vm = require('node:vm');

const kPractice = path.join(__dirname, '..', '..', '..', 'practice');

// Loads the page with `query` and returns its window.practice, ready (sprites "loaded").
function LoadPage(query) {
    const images = [];
    const element = () => ({
        style: {}, textContent: '',
        getContext: () => ({ drawImage() {}, fillRect() {}, imageSmoothingEnabled: true }),
        addEventListener() {},
        getBoundingClientRect: () => ({ left: 0, top: 0 }),
    });
    const elements = {};
    const window = {
        innerHeight: 768,
        location: { protocol: 'file:', search: query },
    };
    const context = {
        window,
        document: {
            title: '',
            getElementById: (id) => (elements[id] = elements[id] || element()),
        },
        location: window.location,
        URLSearchParams,
        Image: function () { images.push(this); },
        fetch: () => Promise.resolve(),
        setTimeout: () => 0,
        console,
    };
    vm.createContext(context);
    for (const file of ['sprites/index.js', 'game.js']) {
        vm.runInContext(fs.readFileSync(path.join(kPractice, file), 'utf8'), context, { filename: file });
    }
    images.forEach((img) => img.onload());
    assert.ok(window.practice.state(), `the page did not start for ${query}`);
    return window.practice;
}

function StatePage(state) {
    return LoadPage('?state=' + encodeURIComponent(JSON.stringify(state)));
}

// Every pixel a click into the rectangle may land on: left..right-1, top..bottom-1.
function* Pixels(left, top, right, bottom) {
    for (let y = top; y < bottom; ++y) for (let x = left; x < right; ++x) yield [x, y];
}

function ExpectEverywhere(page, rect, element, what) {
    const misses = [];
    for (const [x, y] of Pixels(...rect)) {
        const hit = page.click(x, y);
        if (hit !== element) misses.push(`${x},${y}=${hit}`);
    }
    assert.deepStrictEqual(misses.slice(0, 5), [], `${what}: ${misses.length} points miss ${element}`);
}

const kCards = ['AS', '10H', 'QD', '4C', '9S'].map((t) => ({ rank: t.slice(0, -1), suit: t.slice(-1) }));

// The rectangles the companion clicks into, from the anchor (x, y): a button's centre +-3
// (the engine click point), the dialog and prompt rectangles narrowed around their found
// templates, and the prompt's full rectangle when only its pale look is found.
test('every point the companion may click for an element lands on it', () => {
    const [x, y] = [400, 500];
    const around = (cx, cy) => [cx - 3, cy - 3, cx + 3, cy + 3];
    const cases = [
        { state: { screen: 'table', anchor: [x, y], phase: 'bet' },
          rects: [[around(x + 214, y + 21), 'deal'], [around(x + 133, y + 20), 'betmax'],
                  [around(x + 67, y + 21), 'betperline'],
                  [[x + 174, y - 5, x + 254, y + 47], 'deal'], [[x + 106, y - 5, x + 160, y + 45], 'betmax'],
                  [[x + 39, y - 6, x + 95, y + 48], 'betperline']] },
        { state: { screen: 'table', anchor: [x, y], phase: 'draw', cards: kCards },
          rects: [[around(x + 214, y + 21), 'draw'], [[x + 174, y - 5, x + 254, y + 47], 'draw'],
                  ...[0, 1, 2, 3, 4].map((k) => [around(x - 178 + 72 * k + 5, y - 139), `card${k + 1}`])] },
        // Template 176 is centred at (x + 22, y - 69); the detector narrows to p-23..p+22, p-3..p+27.
        { state: { screen: 'table', anchor: [x, y], phase: 'prompt', cards: kCards, looks: { prompt: 1 } },
          rects: [[[x - 1, y - 72, x + 45, y - 42], 'prompt']] },
        { state: { screen: 'table', anchor: [x, y], phase: 'prompt', cards: kCards,
                   looks: { prompt: 2, anchor: '998' } },
          rects: [[[x - 102, y - 179, x + 146, y + 37], 'prompt']] },
        // Template 995 is centred 26 right of and 14 below the button's corner (x + 150, y + 150).
        { state: { screen: 'button', anchor: [x, y] },
          rects: [[[x + 176 - 20, y + 164 - 13, x + 176 + 101, y + 164 + 12], 'dialog']] },
    ];
    for (const { state, rects } of cases) {
        const page = StatePage(state);
        for (const [rect, element] of rects) ExpectEverywhere(page, rect, element, JSON.stringify(state.looks || state.phase));
    }
});

test('hidden pick targets are pressed on their 13 x 14 squares only', () => {
    const picks = new Array(16).fill(null);
    picks[5] = 7;
    const page = StatePage({ screen: 'table', anchor: [400, 500], phase: 'pick', picks });
    const targets = page.layout.TargetRects(400, 500);
    const t0 = targets[0];
    ExpectEverywhere(page, [t0.left, t0.top, t0.left + 13, t0.top + 14], 'target1', 'target 1');
    assert.strictEqual(page.click(t0.left - 1, t0.top), 'none');
    assert.strictEqual(page.click(t0.left + 13, t0.top + 13), 'none');
    assert.strictEqual(page.click(targets[5].left + 5, targets[5].top + 5), 'none', 'a revealed target');
});

// The points beside an element, and elements that are drawn but dead or covered.
test('a click beside or under an element presses nothing', () => {
    const [x, y] = [400, 500];
    const cases = [
        ['beside Deal', { phase: 'bet' }, x + 173, y + 20],
        ['below Deal', { phase: 'bet' }, x + 214, y + 47],
        ['between Bet Max and Deal', { phase: 'bet' }, x + 165, y + 20],
        ['a card in the bet phase', { phase: 'bet', cards: kCards }, x - 170, y - 139],
        ['the dead face while a prompt is up', { phase: 'prompt', cards: kCards, looks: { prompt: 2 } }, x + 214, y + 21],
        ['a card beside the small prompt', { phase: 'prompt', cards: kCards, looks: { prompt: 1 } }, x - 170, y - 139],
        ['the felt in the draw phase', { phase: 'draw', cards: kCards }, x - 250, y - 20],
        ['above the small prompt', { phase: 'prompt', cards: kCards, looks: { prompt: 1 } }, x + 10, y - 73],
        ['the page beside the table', { phase: 'prompt', looks: { prompt: 2 } }, x - 299, y],
    ];
    for (const [what, extra, px, py] of cases) {
        const page = StatePage(Object.assign({ screen: 'table', anchor: [x, y] }, extra));
        assert.strictEqual(page.click(px, py), 'none', what);
    }
    const button = StatePage({ screen: 'button', anchor: [x, y] });
    assert.strictEqual(button.click(x + 149, y + 160), 'none', 'left of the yellow button');
    assert.strictEqual(button.click(x + 200, y + 178), 'none', 'below the yellow button');
});

test('every click is logged with its point and what it hit', () => {
    const page = StatePage({ screen: 'table', anchor: [400, 500], phase: 'bet' });
    page.click(400 + 214, 500 + 21);
    page.click(10, 10);
    const clicks = JSON.parse(JSON.stringify(page.log())).filter((e) => e.type === 'click');
    assert.deepStrictEqual(clicks.map((c) => [c.x, c.y, c.element]),
                           [[614, 521, 'deal'], [10, 10, 'none']]);
});
