// Runevault practice table: the game drawn only from sprites at integer positions, at the fixed
// layout the companion's screen reader expects. Every position below is relative to the anchor
// (ax, ay), the point the reader locates; see README.md for the table of offsets.
'use strict';

(function () {
    const kWidth = 1024;
    const kHeight = 768;
    const kMaxTokens = 99999999;  // eight digits fit the token counter
    const kLines = 5;             // stake = bet per line x lines

    // Anchor ranges that keep a screen inside the 1024 x 768 page and off its top rows.
    const kAnchorRange = {
        table: { minX: 298, maxX: 570, minY: 382, maxY: 712 },
        button: { minX: 11, maxX: 695, minY: 19, maxY: 539 },
    };

    const kAnchorLooks = ['157', '175', '998', '997', '996'];
    const kSuits = ['C', 'S', 'H', 'D'];
    const kRankChars = { 10: 'T', 11: 'J', 12: 'Q', 13: 'K', 14: 'A' };
    const kRankNames = { 10: '10', 11: 'J', 12: 'Q', 13: 'K', 14: 'A' };
    const kPayTable = [
        ['Natural royal flush', 250], ['Five of a kind', 100], ['Wild royal flush', 50],
        ['Straight flush', 40], ['Four of a kind', 15], ['Full house', 7], ['Flush', 5],
        ['Straight', 3], ['Three of a kind', 2], ['Two pair', 1], ['Kings or better', 1],
        ['Nothing', 0],
    ];
    const kPicksNeeded = 3;
    const kButtonScreenEvery = 8;  // hands between two button screens
    const kButtonScreenLeaveMs = 1500;  // the button screen without its button after CONTINUE
    const kTableCloseMs = 1500;         // the table without buttons before the button screen
    const kDiscShare = 0.7;             // share of tables that show the disc landmark
    // Now and then a live page puts something over its table for a few seconds: an
    // announcement box or a "connection lost" banner, each with a button of its own.
    const kOverlayShare = 1 / 12;       // share of deals after which an overlay comes
    const kOverlayDelayMs = [200, 2500];  // from the deal until it shows
    const kOverlayShowMs = [2500, 6000];  // how long it stays unless its button is clicked
    const kOverlays = {
        dialog: { sprite: 'overlay_dialog', button: 'overlay_ok', bx: 114, by: 84 },
        banner: { sprite: 'overlay_banner', button: 'overlay_retry', bx: 500, by: 6 },
    };
    const kBonusEvery = 6;         // every sixth hand also opens the pick phase

    // ---- layout ------------------------------------------------------------------------------
    function CardLeft(ax, k) { return ax - 178 + 72 * k; }

    const kTargetColumns = {
        1: [-270, -210, -150, -90], 2: [-1, 59, 119, 179],
        3: [-266, -206, -146, -86], 4: [1, 61, 121, 181],
    };
    const kTargetRow = { 1: -262, 2: -262, 3: -110, 4: -110 };

    function TargetRects(ax, ay) {
        const rects = [];
        for (let q = 1; q <= 4; ++q) {
            for (const dx of kTargetColumns[q]) {
                rects.push({ left: ax + dx, top: ay + kTargetRow[q], width: 13, height: 14 });
            }
        }
        return rects;
    }


    // ---- random numbers ----------------------------------------------------------------------
    function Rng(seed) {
        let s = seed >>> 0;
        return function () {
            s = (s + 0x6D2B79F5) >>> 0;
            let t = s;
            t = Math.imul(t ^ (t >>> 15), t | 1);
            t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
            return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
        };
    }
    function RandInt(rng, lo, hi) { return lo + Math.floor(rng() * (hi - lo + 1)); }
    function Choose(rng, list) { return list[Math.floor(rng() * list.length)]; }

    // ---- event log ---------------------------------------------------------------------------
    // The log is the page as its watchers see it, so it must never show half a step: the events
    // one handler logs (a pick and the prompt it brings) go in one request, and one request is
    // in flight at a time, so the file is always a prefix of the page's own list. Requests sent
    // side by side could land in any order, and a watcher could act on a pick before it sees the
    // phase that the same click ended.
    const events = [];
    const unsent = [];
    let sending = false;
    let flushQueued = false;
    function SendLog() {
        flushQueued = false;
        if (sending || unsent.length === 0) return;
        sending = true;
        const batch = unsent.splice(0, unsent.length);
        fetch('/log', {
            method: 'POST', headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify(batch), keepalive: true,
        }).catch(() => {}).finally(() => {
            sending = false;
            SendLog();
        });
    }
    function LogEvent(ev) {
        ev.seq = events.length;
        events.push(ev);
        if (location.protocol === 'http:' || location.protocol === 'https:') {
            unsent.push(ev);
            if (!flushQueued) {
                flushQueued = true;
                queueMicrotask(SendLog);  // after the handler that logs has logged everything
            }
        }
    }

    // ---- validation of a given state ---------------------------------------------------------
    function Fail(message) { throw new Error(message); }

    function IsInt(v) { return typeof v === 'number' && Number.isInteger(v); }

    function ParseRank(v) {
        if (IsInt(v) && v >= 2 && v <= 14) return v;
        if (typeof v === 'string') {
            const named = { A: 14, K: 13, Q: 12, J: 11, T: 10, '10': 10 };
            if (named[v.toUpperCase()] !== undefined) return named[v.toUpperCase()];
            if (/^[2-9]$/.test(v)) return Number(v);
        }
        return null;
    }

    function NormaliseCard(c, i) {
        if (typeof c !== 'object' || c === null || Array.isArray(c)) Fail(`card ${i + 1} is not an object`);
        const style = c.style === undefined ? 1 : c.style;
        if (style !== 1 && style !== 2) Fail(`card ${i + 1}: style must be 1 or 2`);
        const held = c.held === undefined ? false : c.held;
        if (typeof held !== 'boolean') Fail(`card ${i + 1}: held must be true or false`);
        if (c.back === true) return { back: true, held: false, style };
        const wild = c.wild === undefined || c.wild === false ? false : c.wild;
        if (wild !== false && wild !== 'W' && wild !== 'strip') {
            Fail(`card ${i + 1}: wild must be false, "W" or "strip"`);
        }
        if (wild) return { rank: 0, suit: '', wild, held, style };
        const rank = ParseRank(c.rank);
        if (rank === null) Fail(`card ${i + 1}: rank must be 2-10, J, Q, K or A`);
        if (!kSuits.includes(c.suit)) Fail(`card ${i + 1}: suit must be one of C, S, H, D`);
        return { rank, suit: c.suit, wild: false, held, style };
    }

    function NormaliseOverlay(o) {
        if (typeof o !== 'object' || o === null || Array.isArray(o)) Fail('overlay must be an object');
        if (!kOverlays[o.kind]) Fail('overlay.kind must be "dialog" or "banner"');
        if (!IsInt(o.x) || !IsInt(o.y)) Fail('overlay needs integer x and y');
        const size = window.PRACTICE_SPRITES[kOverlays[o.kind].sprite];
        if (o.x < 0 || o.y < 0 || o.x + size[0] > kWidth || o.y + size[1] > kHeight) {
            Fail('the overlay must lie inside the page');
        }
        return { kind: o.kind, x: o.x, y: o.y, width: size[0], height: size[1] };
    }

    function Normalise(raw) {
        if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) Fail('state must be a JSON object');
        const screen = raw.screen;
        if (screen !== 'table' && screen !== 'button') Fail('screen must be "table" or "button"');
        const anchor = raw.anchor;
        if (!Array.isArray(anchor) || anchor.length !== 2 || !IsInt(anchor[0]) || !IsInt(anchor[1])) {
            Fail('anchor must be [x, y] with integers');
        }
        const range = kAnchorRange[screen];
        if (anchor[0] < range.minX || anchor[0] > range.maxX || anchor[1] < range.minY ||
            anchor[1] > range.maxY) {
            Fail(`anchor of the ${screen} screen must lie in x ${range.minX}-${range.maxX}, ` +
                 `y ${range.minY}-${range.maxY}`);
        }
        const tokens = raw.tokens === undefined ? 1000 : raw.tokens;
        if (!IsInt(tokens) || tokens < 0 || tokens > kMaxTokens) Fail(`tokens must be an integer 0-${kMaxTokens}`);
        const bet = raw.bet === undefined ? 1 : raw.bet;
        if (!IsInt(bet) || bet < 1 || bet > 3) Fail('bet must be 1, 2 or 3');
        const looksIn = raw.looks === undefined ? {} : raw.looks;
        if (typeof looksIn !== 'object' || looksIn === null) Fail('looks must be an object');
        const looks = {
            anchor: looksIn.anchor === undefined ? '157' : String(looksIn.anchor),
            disc: looksIn.disc === undefined ? true : looksIn.disc,
            held: looksIn.held === undefined ? 1 : looksIn.held,
            prompt: looksIn.prompt === undefined ? 1 : looksIn.prompt,
            tokenFont: looksIn.tokenFont === undefined ? 1 : looksIn.tokenFont,
        };
        if (!kAnchorLooks.includes(looks.anchor)) Fail(`looks.anchor must be one of ${kAnchorLooks.join(', ')}`);
        if (typeof looks.disc !== 'boolean') Fail('looks.disc must be true or false');
        for (const key of ['held', 'prompt', 'tokenFont']) {
            if (looks[key] !== 1 && looks[key] !== 2) Fail(`looks.${key} must be 1 or 2`);
        }
        const state = { screen, anchor: [anchor[0], anchor[1]], tokens, bet, looks };
        if (raw.overlay !== undefined) state.overlay = NormaliseOverlay(raw.overlay);
        if (screen === 'button') return state;
        const phase = raw.phase === undefined ? 'bet' : raw.phase;
        if (!['bet', 'draw', 'pick', 'prompt'].includes(phase)) Fail('phase must be bet, draw, pick or prompt');
        state.phase = phase;
        const cards = raw.cards === undefined ? null : raw.cards;
        if (cards !== null) {
            if (!Array.isArray(cards) || cards.length !== 5) Fail('cards must be a list of five cards');
            state.cards = cards.map(NormaliseCard);
        } else {
            state.cards = null;
        }
        const picks = raw.picks === undefined ? null : raw.picks;
        if (picks !== null) {
            if (!Array.isArray(picks) || picks.length !== 16) Fail('picks must be a list of 16 entries');
            for (const p of picks) {
                if (p !== null && !(IsInt(p) && p >= 1 && p <= 999)) Fail('a pick is null (hidden) or a prize 1-999');
            }
            state.picks = picks.slice();
        } else {
            state.picks = null;
        }
        if (phase === 'pick' && state.picks === null) state.picks = new Array(16).fill(null);
        if (phase === 'pick' && !state.picks.includes(null)) Fail('a pick phase needs at least one hidden target');
        if (phase === 'draw' && (state.cards === null || state.cards.some((c) => c.back))) {
            Fail('the draw phase needs five face-up cards');
        }
        return state;
    }

    // ---- drawing -----------------------------------------------------------------------------
    // A draw is [sprite, x, y, sourceX, sourceY, width, height]. Sprites are opaque, so a draw
    // covers its whole rectangle; `draws.hits[i]` names the element draw i belongs to (a click
    // on its pixels presses that element) or is null for pixels that press nothing.
    function NewDraws() {
        const draws = [];
        draws.hits = [];
        return draws;
    }

    function Sprite(draws, name, x, y, hit) {
        const size = window.PRACTICE_SPRITES[name];
        draws.push([name, x, y, 0, 0, size[0], size[1]]);
        draws.hits.push(hit || null);
    }

    function Tile(draws, name, left, top, width, height, hit) {
        const size = window.PRACTICE_SPRITES[name];
        for (let y = top; y < top + height; y += size[1]) {
            for (let x = left; x < left + width; x += size[0]) {
                const w = Math.min(size[0], left + width - x);
                const h = Math.min(size[1], top + height - y);
                draws.push([name, x, y, 0, 0, w, h]);
                draws.hits.push(hit || null);
            }
        }
    }

    function Digits(draws, prefix, value, left, top, gap) {
        let x = left;
        for (const d of String(value)) {
            const name = prefix + d;
            Sprite(draws, name, x, top, null);
            x += window.PRACTICE_SPRITES[name][0] + gap;
        }
    }

    // `hit` is the card's element while a click on it toggles its hold, else null.
    // How many shapes the game has for each rank character (the sprites rank1_<ch>_v<n>_b).
    function RankVariants(ch) {
        let n = 0;
        while (window.PRACTICE_SPRITES[`rank1_${ch}_v${n + 1}_b`]) ++n;
        return n;
    }

    // The game draws a rank a little differently from card to card: the shape follows the
    // card's place, its style and its ink, so every shape of the game's table turns up.
    function RankSprite(card, slot, colour) {
        const ch = kRankChars[card.rank] || String(card.rank);
        const combo = slot + 5 * ((card.style - 1) * 2 + (colour === 'r' ? 1 : 0));
        const variant = combo % RankVariants(ch) + 1;
        return `rank${card.style}_${ch}_v${variant}_${colour}`;
    }

    function CardDraws(draws, card, slot, L, ay, heldLook, hit) {
        if (card.back) {
            Sprite(draws, 'back', L - 3, ay - 149, hit);
            return;
        }
        Sprite(draws, `face${card.style}`, L - 3, ay - 149, hit);
        if (card.wild === 'W') {
            Sprite(draws, 'wildW', L + 2, ay - 141, hit);
            Sprite(draws, 'wildlabel', L + 16, ay - 78, hit);
        } else if (card.wild === 'strip') {
            Sprite(draws, 'wildstrip', L + 33, ay - 135, hit);
            Sprite(draws, 'wildlabel', L + 2, ay - 78, hit);
        } else {
            const colour = card.suit === 'H' || card.suit === 'D' ? 'r' : 'b';
            Sprite(draws, RankSprite(card, slot, colour), L + 2, ay - 142, hit);
            Sprite(draws, `suit${card.style}_${card.suit}`, L + 2, ay - 116, hit);
        }
        if (card.held) Sprite(draws, `held${heldLook}`, L + 4, ay - 52, hit);
    }

    function TableDraws(state) {
        const draws = NewDraws();
        const [ax, ay] = state.anchor;
        const looks = state.looks;
        const phase = state.phase;
        Tile(draws, 'page', 0, 0, kWidth, kHeight);
        const tableStart = draws.length;
        Tile(draws, 'felt', ax - 298, ay - 374, 752, 430);
        Sprite(draws, 'tokenlabel', ax + 294, ay - 368);
        Sprite(draws, 'tokenbox', ax + 341, ay - 373);
        if (looks.tokenFont === 1) Digits(draws, 'tokA_', state.tokens, ax + 346, ay - 368, 2);
        else Digits(draws, 'tokB_', state.tokens, ax + 346, ay - 367, 2);
        if (looks.disc) Sprite(draws, 'disc', ax - 236, ay - 318);

        Tile(draws, 'panel', ax - 14, ay - 28, 279, 81);
        Sprite(draws, 'betline', ax + 8, ay - 18);
        Sprite(draws, 'betbox', ax + 6, ay + 6);
        Sprite(draws, `bet_${state.bet}`, ax + 14, ay + 14);
        if (looks.anchor === '157') Sprite(draws, 'corner157', ax - 7, ay - 7);
        else if (looks.anchor === '175') Sprite(draws, 'corner175', ax - 5, ay - 5);
        else if (looks.anchor === '998') Sprite(draws, 'bar998', ax - 3, ay - 11);
        else Sprite(draws, `bar${looks.anchor}`, ax - 3, ay - 12);

        if (phase === 'bet') {
            Sprite(draws, 'bpl', ax + 39, ay - 6, 'betperline');
            Sprite(draws, 'betmax', ax + 106, ay - 5, 'betmax');
        }
        // The face is dead (drawn, presses nothing) outside the bet and draw phases.
        const dealHit = phase === 'bet' ? 'deal' : phase === 'draw' ? 'draw' : null;
        const dealStart = draws.length;
        Sprite(draws, 'dealface', ax + 174, ay - 5, dealHit);
        if (phase === 'bet') Sprite(draws, 'label_deal', ax + 182, ay + 10, dealHit);
        if (phase === 'draw') Sprite(draws, 'label_draw', ax + 182, ay + 10, dealHit);
        const dealEnd = draws.length;

        const board = phase === 'pick' || (phase === 'prompt' && state.picks);
        if (board) {
            Tile(draws, 'board', ax - 292, ay - 286, 543, 211);
            TargetRects(ax, ay).forEach((r, i) => {
                const prize = state.picks[i];
                if (prize === null) {
                    Sprite(draws, 'target', r.left, r.top, phase === 'pick' ? `target${i + 1}` : null);
                } else {
                    Sprite(draws, 'revealed', r.left, r.top);
                    Digits(draws, 'small_', prize, r.left, r.top + 16, 1);
                }
            });
        } else if (state.cards) {
            state.cards.forEach((card, k) => CardDraws(draws, card, k, CardLeft(ax, k), ay, looks.held,
                                                       phase === 'draw' ? `card${k + 1}` : null));
        }
        if (phase === 'pick') Sprite(draws, 'banner', ax - 62, ay - 74);
        if (phase === 'prompt') Sprite(draws, `prompt${looks.prompt}`, ax - 1, ay - 72, 'prompt');
        // The pale prompt says "click the table to take the win": every pixel of the table
        // collects, except the Deal/Draw face, which is a button of its own.
        if (phase === 'prompt' && looks.prompt === 2) {
            for (let i = tableStart; i < draws.length; ++i) {
                if (i < dealStart || i >= dealEnd) draws.hits[i] = 'prompt';
            }
        }
        return draws;
    }

    function ButtonDraws(state) {
        const draws = NewDraws();
        const [ax, ay] = state.anchor;
        Tile(draws, 'page', 0, 0, kWidth, kHeight);
        const left = ax - 11;
        const top = ay - 11;
        const width = 340;
        const height = 240;
        Tile(draws, 'box_fill', left + 23, top + 23, width - 46, height - 46);
        Tile(draws, 'box_top', left + 23, top, width - 46, 23);
        Tile(draws, 'box_bottom', left + 23, top + height - 23, width - 46, 23);
        Tile(draws, 'box_left', left, top + 23, 23, height - 46);
        Tile(draws, 'box_right', left + width - 23, top + 23, 23, height - 46);
        Sprite(draws, 'box_tl', left, top);
        Sprite(draws, 'box_tr', left + width - 23, top);
        Sprite(draws, 'box_bl', left, top + height - 23);
        Sprite(draws, 'box_br', left + width - 23, top + height - 23);
        Sprite(draws, 'box_message', ax + 40, ay + 60);
        if (!state.leaving) Sprite(draws, 'yellowbtn', ax + 150, ay + 150, 'dialog');
        return draws;
    }

    const canvas = document.getElementById('table');
    const context = canvas.getContext('2d', { alpha: false });
    const images = {};

    function Paint(draws) {
        context.imageSmoothingEnabled = false;
        for (const [name, x, y, sx, sy, w, h] of draws) {
            context.drawImage(images[name], sx, sy, w, h, x, y, w, h);
        }
    }

    // ---- cards and hands ---------------------------------------------------------------------
    function CardText(c) {
        if (c.back) return '??';
        if (c.wild) return 'W';
        return (kRankNames[c.rank] || String(c.rank)) + c.suit;
    }

    function Category(cards) {
        const wilds = cards.filter((c) => c.wild).length;
        const naturals = cards.filter((c) => !c.wild);
        let best = kPayTable.length - 1;
        const Try = (hand) => { best = Math.min(best, NaturalCategory(hand, wilds > 0)); };
        if (wilds === 0) {
            Try(naturals);
        } else {
            const deck = [];
            for (const s of kSuits) for (let r = 2; r <= 14; ++r) deck.push({ rank: r, suit: s });
            if (wilds === 1) {
                for (const a of deck) Try(naturals.concat([a]));
            } else {
                for (const a of deck) for (const b of deck) Try(naturals.concat([a, b]));
            }
        }
        return best;
    }

    function NaturalCategory(hand, usedWild) {
        const counts = {};
        for (const c of hand) counts[c.rank] = (counts[c.rank] || 0) + 1;
        const groups = Object.values(counts).sort((a, b) => b - a);
        const flush = hand.every((c) => c.suit === hand[0].suit);
        const ranks = Object.keys(counts).map(Number).sort((a, b) => a - b);
        let straight = false;
        if (ranks.length === 5) {
            straight = ranks[4] - ranks[0] === 4 ||
                (ranks[4] === 14 && ranks[0] === 2 && ranks[3] === 5);
        }
        const royal = straight && flush && ranks[0] === 10;
        if (groups[0] === 5) return 1;
        if (royal) return usedWild ? 2 : 0;
        if (straight && flush) return 3;
        if (groups[0] === 4) return 4;
        if (groups[0] === 3 && groups[1] === 2) return 5;
        if (flush) return 6;
        if (straight) return 7;
        if (groups[0] === 3) return 8;
        if (groups[0] === 2 && groups[1] === 2) return 9;
        if (groups[0] === 2) {
            const pair = Number(Object.keys(counts).find((r) => counts[r] === 2));
            if (pair >= 13) return 10;
        }
        return 11;
    }

    // ---- the game ----------------------------------------------------------------------------
    const params = new URLSearchParams(location.search);
    let mode = 'play';
    let state = null;
    let game = null;

    function ViewportRange(screen) {
        const range = Object.assign({}, kAnchorRange[screen]);
        const viewHeight = Math.min(kHeight, window.innerHeight || kHeight);
        const extent = screen === 'table' ? 60 : 245;
        range.maxY = Math.max(range.minY, Math.min(range.maxY, viewHeight - extent));
        return range;
    }

    function NewAnchor(screen) {
        const range = ViewportRange(screen);
        return [RandInt(game.rng, range.minX, range.maxX), RandInt(game.rng, range.minY, range.maxY)];
    }

    // Every table, the first after the button screen included, shows any of the five anchor
    // looks wherever the anchor falls (a bar in the window's left third too), and the disc on
    // some tables only. The disc comes from a stream of its own, so a seed deals the same cards
    // whatever the landmarks do.
    function NewLooks() {
        const rng = game.rng;
        return {
            anchor: Choose(rng, kAnchorLooks),
            disc: game.landmarkRng() < kDiscShare,
            held: RandInt(rng, 1, 2),
            prompt: RandInt(rng, 1, 2),
            tokenFont: RandInt(rng, 1, 2),
        };
    }

    function StartPlay(seed) {
        game = { seed, rng: Rng(seed), landmarkRng: Rng(seed ^ 0x5bd1e995),
                 overlayRng: Rng(seed ^ 0x27d4eb2f), overlays: 0, overlayDue: false, hand: 0, deck: [],
                 dealt: null, prizes: null, pending: 0,
                 cardStyle: 1, wildLook: 'W' };
        state = { screen: 'button', anchor: null, tokens: 1000, bet: 1, looks: null };
        state.anchor = NewAnchor('button');
        state.looks = NewLooks();
        LogEvent({ type: 'start', mode: 'play', seed });
        LogEvent({ type: 'screen', screen: 'button', anchor: state.anchor });
    }

    function ToTable() {
        state.screen = 'table';
        state.anchor = NewAnchor('table');
        state.looks = NewLooks();
        state.phase = 'bet';
        state.cards = state.cards || [0, 1, 2, 3, 4].map(() => ({ back: true, held: false, style: 1 }));
        state.picks = null;
        LogEvent({ type: 'screen', screen: 'table', anchor: state.anchor, looks: state.looks });
    }

    // Like the live game, the button screen stays up for a moment without its button after
    // CONTINUE: a reader sees the button gone before the table comes.
    function LeaveButtonScreen() {
        state.leaving = true;
        setTimeout(() => {
            delete state.leaving;
            ToTable();
            Render();
        }, kButtonScreenLeaveMs);
    }

    function ToButtonScreen() {
        state.screen = 'button';
        state.anchor = NewAnchor('button');
        delete state.phase;
        LogEvent({ type: 'screen', screen: 'button', anchor: state.anchor });
    }

    function Shuffle() {
        const deck = [];
        for (const s of kSuits) for (let r = 2; r <= 14; ++r) deck.push({ rank: r, suit: s });
        deck.push({ wild: true });
        deck.push({ wild: true });
        for (let i = deck.length - 1; i > 0; --i) {
            const j = Math.floor(game.rng() * (i + 1));
            [deck[i], deck[j]] = [deck[j], deck[i]];
        }
        game.deck = deck;
    }

    function TakeCard() {
        const c = game.deck.pop();
        if (c.wild) return { rank: 0, suit: '', wild: game.wildLook, held: false, style: game.cardStyle };
        return { rank: c.rank, suit: c.suit, wild: false, held: false, style: game.cardStyle };
    }

    function Deal() {
        if (state.tokens < kLines * state.bet) {
            state.tokens = 1000;
            LogEvent({ type: 'refill', tokens: state.tokens });
        }
        state.tokens -= kLines * state.bet;
        game.hand += 1;
        state.anchor = NewAnchor('table');
        state.looks = NewLooks();
        game.cardStyle = RandInt(game.rng, 1, 2);
        game.wildLook = Choose(game.rng, ['W', 'strip']);
        Shuffle();
        state.cards = [0, 1, 2, 3, 4].map(TakeCard);
        game.dealt = state.cards.map(CardText);
        state.phase = 'draw';
        LogEvent({ type: 'deal', hand: game.hand, bet: state.bet, tokens: state.tokens,
                   anchor: state.anchor, looks: state.looks, cards: game.dealt.slice() });
        // Every deal draws the same numbers from the overlay stream, so a seed brings the same
        // overlays whatever the timing of earlier ones.
        const plan = PlanOverlay(game.overlayRng);
        if (!state.overlay && !game.overlayDue && plan.roll < kOverlayShare) ScheduleOverlay(plan);
    }

    // An overlay somewhere over the table just dealt: the box anywhere over the cards and
    // buttons, the banner across the table's width at any height.
    function PlanOverlay(rng) {
        const roll = rng();
        const kind = rng() < 0.5 ? 'dialog' : 'banner';
        const dx = kind === 'dialog' ? RandInt(rng, -290, -40) : -300 + RandInt(rng, -20, 20);
        const dy = kind === 'dialog' ? RandInt(rng, -330, -60) : RandInt(rng, -390, 20);
        const delay = RandInt(rng, kOverlayDelayMs[0], kOverlayDelayMs[1]);
        const shown = RandInt(rng, kOverlayShowMs[0], kOverlayShowMs[1]);
        return { roll, kind, dx, dy, delay, shown };
    }

    function ScheduleOverlay(plan) {
        const { kind, delay, shown } = plan;
        const size = window.PRACTICE_SPRITES[kOverlays[kind].sprite];
        const [ax, ay] = state.anchor;
        const x = Math.max(0, Math.min(kWidth - size[0], ax + plan.dx));
        const y = Math.max(0, Math.min(kHeight - size[1], ay + plan.dy));
        game.overlayDue = true;
        setTimeout(() => {
            game.overlayDue = false;
            const overlay = { kind, x, y, width: size[0], height: size[1], id: ++game.overlays,
                              shownAt: Date.now() };
            state.overlay = overlay;
            LogEvent({ type: 'overlay', shown: kind, rect: [x, y, size[0], size[1]],
                       screen: state.screen, phase: state.phase || null, shownAt: overlay.shownAt });
            Render();
            setTimeout(() => { if (state.overlay === overlay) { HideOverlay('time'); Render(); } }, shown);
        }, delay);
    }

    function HideOverlay(by) {
        if (!state.overlay) return;
        LogEvent({ type: 'overlay', gone: state.overlay.kind, by });
        delete state.overlay;
    }

    function Draw() {
        const holds = state.cards.map((c) => c.held);
        state.cards = state.cards.map((c) => (c.held ? Object.assign({}, c, { held: false }) : TakeCard()));
        const category = Category(state.cards);
        const [name, multiplier] = kPayTable[category];
        const win = Math.min(kMaxTokens - state.tokens, multiplier * kLines * state.bet);
        state.tokens += win;
        LogEvent({ type: 'hand', hand: game.hand, dealt: game.dealt, holds,
                   final: state.cards.map(CardText), result: name, win, tokens: state.tokens });
        if (category <= 8 || game.hand % kBonusEvery === 0) {
            state.phase = 'pick';
            state.picks = new Array(16).fill(null);
            game.prizes = state.picks.map(() => RandInt(game.rng, 1, 10) * state.bet);
            game.pending = 0;
            LogEvent({ type: 'phase', phase: 'pick' });
        } else if (multiplier >= 7) {
            state.phase = 'prompt';
            state.picks = null;
            game.pending = 0;
            LogEvent({ type: 'phase', phase: 'prompt' });
        } else {
            EndHand();
        }
    }

    function EndHand() {
        state.picks = null;
        if (game.hand % kButtonScreenEvery !== 0) {
            state.phase = 'bet';
            LogEvent({ type: 'phase', phase: 'bet' });
            return;
        }
        // Like the live game, the table clears its buttons for a moment before the button
        // screen comes: a reader sees the prompt and the draw label go first.
        state.phase = 'closing';
        LogEvent({ type: 'phase', phase: 'closing' });
        setTimeout(() => {
            state.phase = 'bet';
            ToButtonScreen();
            Render();
        }, kTableCloseMs);
    }

    function Pick(index) {
        const prize = game.prizes[index];
        state.picks[index] = prize;
        game.pending += prize;
        LogEvent({ type: 'pick', index, prize });
        if (state.picks.filter((p) => p !== null).length >= kPicksNeeded) {
            state.phase = 'prompt';
            LogEvent({ type: 'phase', phase: 'prompt' });
        }
    }

    function Collect() {
        state.tokens = Math.min(kMaxTokens, state.tokens + game.pending);
        LogEvent({ type: 'collect', amount: game.pending, tokens: state.tokens });
        game.pending = 0;
        EndHand();
    }

    // What a click at (x, y) hits: the element whose pixels are topmost there, or "none". Only
    // what is drawn counts, as on a live page: a click a pixel beside a button misses it.
    function HitTest(x, y) {
        for (let i = lastDraws.length - 1; i >= 0; --i) {
            const [, left, top, , , width, height] = lastDraws[i];
            if (x >= left && x < left + width && y >= top && y < top + height) {
                return lastDraws.hits[i] || 'none';
            }
        }
        return 'none';
    }

    function Click(x, y) {
        if (!state) return 'none';
        const element = HitTest(x, y);
        const click = { type: 'click', x, y, element, screen: state.screen, phase: state.phase || null };
        // How long the overlay had been drawn when the click came: a click sent before the
        // browser showed it could not have seen it. And when it came (wall clock, ms), for a
        // viewer that shows the page's frames later than the browser does.
        if (state.overlay && state.overlay.shownAt !== undefined && element.startsWith('overlay')) {
            click.overlayAgeMs = Math.round(Date.now() - state.overlay.shownAt);
            click.overlayShownAt = state.overlay.shownAt;
        }
        LogEvent(click);
        if (mode !== 'play' || element === 'none') return element;
        if (element === 'overlaybutton') HideOverlay('button');
        else if (element === 'overlay') return element;  // a click on the overlay's face does nothing
        else if (element === 'dialog') LeaveButtonScreen();
        else if (element === 'betperline') state.bet = state.bet % 3 + 1;
        else if (element === 'betmax') { state.bet = 3; Deal(); }
        else if (element === 'deal') Deal();
        else if (element === 'draw') Draw();
        else if (element.startsWith('card')) {
            const card = state.cards[Number(element.slice(4)) - 1];
            card.held = !card.held;
        } else if (element.startsWith('target')) Pick(Number(element.slice(6)) - 1);
        else if (element === 'prompt') Collect();
        Render();
        return element;
    }

    // ---- rendering and hooks -----------------------------------------------------------------
    let lastDraws = [];

    function PublicState() {
        const copy = JSON.parse(JSON.stringify(state));
        copy.mode = mode;
        if (game) {
            copy.hand = game.hand;
            copy.seed = game.seed;
        }
        return copy;
    }

    // The overlay lies over whatever screen is up; its pixels take the clicks there.
    function OverlayDraws(draws, overlay) {
        const look = kOverlays[overlay.kind];
        Sprite(draws, look.sprite, overlay.x, overlay.y, 'overlay');
        Sprite(draws, look.button, overlay.x + look.bx, overlay.y + look.by, 'overlaybutton');
    }

    function Render() {
        lastDraws = state.screen === 'button' ? ButtonDraws(state) : TableDraws(state);
        if (state.overlay) OverlayDraws(lastDraws, state.overlay);
        Paint(lastDraws);
        document.getElementById('truth').textContent =
            JSON.stringify({ state: PublicState(), draws: lastDraws });
    }

    function ShowError(message) {
        const box = document.getElementById('error');
        box.textContent = 'Practice table: bad state\n' + message;
        box.style.display = 'block';
        context.fillStyle = '#141820';
        context.fillRect(0, 0, kWidth, kHeight);
        document.getElementById('truth').textContent = JSON.stringify({ error: message });
        LogEvent({ type: 'error', message });
        document.title = 'error';
    }

    // A slide show of given states (`?states=[{"name":..,"state":{..}},..]`), one after another
    // on the N key, as a player shows the companion one screen after another while it learns
    // the game's pictures; after the last one the table deals as usual (`?seed=` as in play).
    let slides = null;
    let slide = 0;

    function ShowSlide(index) {
        slide = index;
        try {
            state = Normalise(slides[index].state);
        } catch (e) {
            ShowError(`slide ${index + 1}: ${e.message}`);
            return false;
        }
        LogEvent({ type: 'slide', index, name: String(slides[index].name || index + 1) });
        return true;
    }

    function NextSlide() {
        if (mode !== 'state' || slides === null) return;
        if (slide + 1 < slides.length) {
            if (ShowSlide(slide + 1)) Render();
            return;
        }
        // The game goes on from the token count the last state showed, as the player's own
        // game would after showing it.
        const tokens = state && Number.isInteger(state.tokens) && state.tokens > 0 ? state.tokens : null;
        slides = null;
        mode = 'play';
        StartPlay(SeedFromParams());
        if (tokens !== null) state.tokens = tokens;
        LogView();
        Render();
    }

    function SeedFromParams() {
        const seedText = params.get('seed');
        if (seedText === null) return (Date.now() ^ (Math.random() * 4294967296)) >>> 0;
        return Number(seedText);
    }

    function Start() {
        const seedText = params.get('seed');
        if (seedText !== null &&
            (!/^\d{1,10}$/.test(seedText) || Number(seedText) > 4294967295)) {
            ShowError('seed must be an integer 0-4294967295');
            return;
        }
        const slidesText = params.get('states');
        if (slidesText !== null) {
            try {
                slides = JSON.parse(slidesText);
            } catch (e) {
                ShowError('the states are not valid JSON: ' + e.message);
                return;
            }
            if (!Array.isArray(slides) || slides.length === 0 ||
                !slides.every((s) => s !== null && typeof s === 'object')) {
                ShowError('states must be a list of {"name", "state"} objects');
                return;
            }
            mode = 'state';
            LogEvent({ type: 'start', mode: 'state', slides: slides.length });
            if (!ShowSlide(0)) return;
            Render();
            document.title = 'ready';
            return;
        }
        const stateText = params.get('state');
        if (stateText !== null) {
            mode = 'state';
            let parsed;
            try {
                parsed = JSON.parse(stateText);
            } catch (e) {
                ShowError('the state is not valid JSON: ' + e.message);
                return;
            }
            try {
                state = Normalise(parsed);
            } catch (e) {
                ShowError(e.message);
                return;
            }
            LogEvent({ type: 'start', mode: 'state' });
        } else {
            StartPlay(SeedFromParams());
            LogView();
        }
        Render();
        document.title = 'ready';
    }

    // The zoom the browser applies to the page, logged in play at the start and whenever it
    // changes, so that a session can see a zoom it set take effect, and undone.
    let lastView = '';
    function LogView() {
        const view = {
            type: 'view',
            zoom: Math.round(window.devicePixelRatio * 100) / 100,
            width: window.innerWidth,
            height: window.innerHeight
        };
        const key = `${view.zoom} ${view.width} ${view.height}`;
        if (key !== lastView && game !== null) {
            lastView = key;
            LogEvent(view);
        }
    }
    window.addEventListener('resize', LogView);
    window.addEventListener('keydown', (e) => {
        if (e.key === 'n' || e.key === 'N') NextSlide();
    });

    canvas.addEventListener('mousedown', (e) => {
        if (e.button !== 0) return;
        const r = canvas.getBoundingClientRect();
        Click(Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top));
    });

    window.practice = {
        state: () => (state ? PublicState() : null),
        log: () => events.slice(),
        draws: () => lastDraws.slice(),
        click: (x, y) => Click(x, y),
        layout: { CardLeft, TargetRects, anchorRange: kAnchorRange },
    };

    // Load every sprite first, so a table is never drawn half. `?art=alt` takes the sprites of
    // the second art set (sprites-alt/, same sizes and layout) in place of the default ones.
    const art = params.get('art') || 'default';
    const altNames = new Set(art === 'alt' ? window.PRACTICE_ALT_SPRITES || [] : []);
    const names = Object.keys(window.PRACTICE_SPRITES || {});
    if (art !== 'default' && art !== 'alt') {
        ShowError('art must be default or alt');
        names.length = 0;
    } else if (art === 'alt' && altNames.size === 0) {
        ShowError('the alt sprite index is missing');
        names.length = 0;
    }
    let pending = names.length;
    let failed = false;
    for (const name of names) {
        const img = new Image();
        img.onload = () => { if (--pending === 0 && !failed) Start(); };
        img.onerror = () => {
            if (!failed) ShowError(`sprite ${name}.bmp could not be loaded`);
            failed = true;
        };
        img.src = altNames.has(name) ? `sprites-alt/${name}.bmp` : `sprites/${name}.bmp`;
        images[name] = img;
    }
    if (names.length === 0 && !failed && !document.getElementById('error').textContent) {
        ShowError('the sprite index is missing');
    }
})();
