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
// `timers`, when given, collects the page's setTimeout callbacks so a test can run them.
function LoadPage(query, timers) {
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
        innerWidth: 1024,
        devicePixelRatio: 1,
        location: { protocol: 'file:', search: query },
        addEventListener() {},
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
        setTimeout: (fn) => (timers ? timers.push(fn) : 0),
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

// An overlay over the table: its pixels take the clicks, whatever lies beneath.
test('an overlay takes the clicks where it is drawn', () => {
    const [x, y] = [400, 500];
    const box = { kind: 'dialog', x: x - 200, y: y - 160 };  // 300 x 120: cards 1-4, not card 5
    const page = StatePage({ screen: 'table', anchor: [x, y], phase: 'draw', cards: kCards, overlay: box });
    const cases = [
        ['card 1 under the box', x - 173, y - 139, 'overlay'],
        ['card 2 under the box', x - 101, y - 139, 'overlay'],
        ['the box\'s OK button', box.x + 114 + 30, box.y + 84 + 10, 'overlaybutton'],
        ['card 5 beside the box', x + 115, y - 139, 'card5'],
        ['Draw below the box', x + 214, y + 21, 'draw'],
    ];
    for (const [what, px, py, element] of cases) assert.strictEqual(page.click(px, py), element, what);
    const banner = StatePage({ screen: 'table', anchor: [x, y], phase: 'bet',
                               overlay: { kind: 'banner', x: x - 300, y: y - 10 } });
    assert.strictEqual(banner.click(x + 180, y + 21), 'overlay', 'Deal under the banner');
    assert.strictEqual(banner.click(x + 210, y), 'overlaybutton', 'the banner\'s RETRY button');
    assert.throws(() => StatePage({ screen: 'table', anchor: [x, y], overlay: { kind: 'toast', x: 0, y: 0 } }) &&
        assert.fail('accepted'), /./);
});

test('in play an overlay comes after some deals and goes by itself or by its button', () => {
    const timers = [];
    const page = LoadPage('?seed=7', timers);
    page.click(0, 0);  // nothing: the button screen's CONTINUE is elsewhere
    const state = page.state();
    const [bx, by] = state.anchor;
    page.click(bx + 200, by + 160);  // CONTINUE
    timers.shift()();  // the table comes
    let shown = 0;
    for (let hand = 0; hand < 40 && shown < 2; ++hand) {
        const [ax, ay] = page.state().anchor;
        page.click(ax + 214, ay + 21);  // Deal (or Draw)
        while (timers.length) {
            timers.shift()();
            const s = page.state();
            if (s.overlay) {
                ++shown;
                const o = s.overlay;
                const beneath = page.click(o.x + 5, o.y + 5);
                assert.strictEqual(beneath, 'overlay');
                if (shown === 2) {
                    assert.strictEqual(page.click(o.x + (o.kind === 'dialog' ? 120 : 510), o.y + 10), 'overlaybutton');
                    assert.strictEqual(page.state().overlay, undefined, 'its button closes it');
                }
            }
        }
        for (let step = 0; step < 6; ++step) {
            const s = page.state();
            const [ax, ay] = s.anchor;
            if (s.screen === 'button') {
                page.click(ax + 200, ay + 160);
            } else if (s.phase === 'draw') {
                page.click(ax + 214, ay + 21);
            } else if (s.phase === 'pick') {
                const free = page.layout.TargetRects(ax, ay).filter((r, i) => s.picks[i] === null)[0];
                page.click(free.left + 5, free.top + 5);
            } else if (s.phase === 'prompt') {
                page.click(ax + 22, ay - 57);
            }
            while (timers.length && !page.state().overlay) timers.shift()();
        }
    }
    assert.strictEqual(shown, 2);
    const gone = JSON.parse(JSON.stringify(page.log())).filter((e) => e.type === 'overlay' && e.gone).map((e) => e.by);
    assert.deepStrictEqual(gone, ['time', 'button']);
});
