// The page on a touch screen: on-screen keys, a drag that turns and walks,
// and a header that folds away on a small screen. Linked into the page's one
// HTML file ahead of the program (--pre-js), after shell.html's script has
// made Module and the page's elements.
//
// Nothing of this shows with a fine pointer: the page turns to touch when
// the primary pointer is coarse, or when a touch is first seen.
//
// - The on-screen keys are buttons named after the keys they are. A press
//   is a key event on the picture, exactly as the keyboard's, down while
//   the finger is on the button (a held key repeats as the PC's does).
//   Which keys show follows the program: the digits, Backspace and Enter
//   at the quality prompt, Enter and Esc at the start wait, Esc and the
//   quality keys in play, "any key" on the closing screen.
// - In play, a drag on the picture is mouse motion, in pixels, through the
//   mouse's own path in the backend: the sensitivity setting applies, left
//   and right turn, up and down walk forward and back.
// - Nothing under a finger scrolls or zooms the page.
//
// The program's script may run again in the same page (the program started
// anew): the keys are made once, and each start of the program begins at
// the prompt's keys.
(function() {
  'use strict';
  if (typeof Module === 'undefined') return;
  if (window.torvelTouch) {
    window.torvelTouch.hook(Module);
    return;
  }
  var stage = document.getElementById('stage');
  var canvas = document.getElementById('screen');
  var header = document.querySelector('body > header');
  if (!stage || !canvas || !header) return;
  // What tests and people can look at (shell.html's window.torvel).
  function state() { return window.torvel || {}; }

  var css = [
    'html.touch, html.touch body { overflow: hidden; overscroll-behavior: none; touch-action: manipulation; }',
    'html.touch #stage { touch-action: none; -webkit-user-select: none; user-select: none; -webkit-touch-callout: none; }',
    'html.touch.folded body > header { display: none; }',
    '#touchkeys, #headertoggle { display: none; }',
    'html.touch #touchkeys { display: flex; position: absolute; z-index: 2; gap: 8px; justify-content: center;',
    '  left: 0; right: 0; bottom: 10px; padding: 0 10px; pointer-events: none; flex-wrap: wrap; }',
    '#touchkeys button { pointer-events: auto; min-width: 56px; min-height: 48px; padding: 0 12px;',
    '  font: 16px monospace; color: #ddd; background: rgba(40, 40, 40, 0.8); border: 1px solid #666;',
    '  border-radius: 8px; touch-action: none; -webkit-user-select: none; user-select: none; }',
    '#touchkeys button:active, #touchkeys button.down { background: rgba(110, 110, 110, 0.9); }',
    '#touchkeys button[hidden], #touchkeys span[hidden] { display: none; }',
    '#touchkeys span { flex-basis: 100%; text-align: center; font: 12px monospace; color: #888; }',
    'html.touch #headertoggle { display: block; position: absolute; z-index: 3; top: 6px; right: 6px;',
    '  min-width: 40px; min-height: 36px; font: 14px monospace; color: #ccc; background: rgba(30, 30, 30, 0.7);',
    '  border: 1px solid #555; border-radius: 6px; }',
    // Sideways, the keys go in the black bar beside the picture.
    '@media (orientation: landscape) {',
    '  html.touch #touchkeys { left: auto; right: 10px; top: 50px; bottom: 10px; width: 132px;',
    '    flex-direction: row; align-content: center; padding: 0; }',
    '}',
  ].join('\n');

  // The keys: the label on the button, and the key event it gives.
  var KEYS = {
    '1': { label: '1', key: '1', code: 'Digit1' },
    '2': { label: '2', key: '2', code: 'Digit2' },
    '3': { label: '3', key: '3', code: 'Digit3' },
    Backspace: { label: '\u232b', name: 'Backspace', key: 'Backspace', code: 'Backspace' },
    Enter: { label: 'Enter', key: 'Enter', code: 'Enter' },
    Escape: { label: 'Esc', name: 'Esc', key: 'Escape', code: 'Escape' },
    Any: { label: 'any key', key: ' ', code: 'Space' },
  };
  // The keys of each stage of the program.
  var SETS = {
    prompt: ['1', '2', '3', 'Backspace', 'Enter'],
    start: ['Enter', 'Escape'],
    play: ['1', '2', '3', 'Escape'],
    closing: ['Any'],
    ended: [],
  };

  var root = document.documentElement;
  var keysEl = document.createElement('div');
  keysEl.id = 'touchkeys';
  keysEl.setAttribute('role', 'group');
  keysEl.setAttribute('aria-label', 'On-screen keys');
  var buttons = {};
  Object.keys(KEYS).forEach(function(id) {
    var k = KEYS[id];
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = k.label;
    b.setAttribute('aria-label', k.name || k.label);
    b.dataset.key = id;
    b.hidden = true;
    keysEl.appendChild(b);
    buttons[id] = b;
  });
  // In play, a word on what a finger does.
  var hint = document.createElement('span');
  hint.textContent = 'drag the picture: turn and walk';
  hint.hidden = true;
  keysEl.insertBefore(hint, keysEl.firstChild);
  var toggle = document.createElement('button');
  toggle.id = 'headertoggle';
  toggle.type = 'button';

  // ---- Turning to touch ----
  var on = false;
  var viewport = document.querySelector('meta[name=viewport]');
  function turnOn() {
    if (on) return;
    on = true;
    var style = document.createElement('style');
    style.textContent = css;
    document.head.appendChild(style);
    if (viewport)
      viewport.setAttribute('content', 'width=device-width, initial-scale=1, maximum-scale=1, user-scalable=no');
    stage.appendChild(keysEl);
    stage.appendChild(toggle);
    root.classList.add('touch');
    if (window.matchMedia && window.matchMedia('(max-width: 700px), (max-height: 600px)').matches) fold(true);
    else fold(false);
    show();
    state().touch = true;
  }
  function fold(folded) {
    root.classList.toggle('folded', folded);
    toggle.textContent = folded ? '\u2630' : '\u2715';
    toggle.setAttribute('aria-label', folded ? 'Show the page controls' : 'Hide the page controls');
    toggle.setAttribute('aria-expanded', folded ? 'false' : 'true');
  }
  // On the finger's touch, not its click: the header's height may change
  // in between (a field losing the keyboard), which would move the button
  // away from under the click.
  function flip() {
    fold(!root.classList.contains('folded'));
    canvas.focus({ preventScroll: true });
  }
  toggle.addEventListener('pointerdown', function(e) {
    e.preventDefault();
    flip();
  });
  toggle.addEventListener('click', function(e) {
    e.stopPropagation();
    if (e.detail === 0) flip();  // from a keyboard or a screen reader
  });

  // ---- Which keys show: the program's stage, from what it tells the page ----
  var stageName = 'prompt';
  function follow(name) {
    if (stageName === 'ended' && name !== 'prompt') return;
    stageName = name;
    show();
  }
  function show() {
    state().touchKeys = SETS[stageName].slice();
    if (!on) return;
    Object.keys(buttons).forEach(function(id) { buttons[id].hidden = SETS[stageName].indexOf(id) < 0; });
    hint.hidden = stageName !== 'play';
  }
  function hook(module) {
    if (module.torvelTouchHooked) return;
    module.torvelTouchHooked = true;
    var shellStarted = module.torvelPageStarted, shellLine = module.torvelLine;
    var shellPlaying = module.torvelPlaying, shellEnded = module.torvelEnded;
    module.torvelPageStarted = function(page) {
      follow('prompt');
      shellStarted(page);
    };
    module.torvelLine = function(line) {
      shellLine(line);
      if (stageName === 'prompt' && line === 'press enter to begin, escape to exit') follow('start');
      // The closing screen, or a world that cannot be read: a key ends it.
      else if (/^Average FPS:/.test(line) || line === 'Invalid File Format') follow('closing');
    };
    module.torvelPlaying = function(playing) {
      shellPlaying(playing);
      if (playing) follow('play');
    };
    module.torvelEnded = function(status) {
      shellEnded(status);
      follow('ended');
    };
  }
  hook(Module);
  window.torvelTouch = { hook: hook };

  // ---- The keys: key events on the picture, as the keyboard's ----
  var held = {};  // pointer id -> the key it holds down
  function keyEvent(type, k) {
    canvas.dispatchEvent(new KeyboardEvent(type, { key: k.key, code: k.code, bubbles: true, cancelable: true }));
  }
  function release(pointerId) {
    var id = held[pointerId];
    if (id === undefined) return;
    delete held[pointerId];
    buttons[id].classList.remove('down');
    keyEvent('keyup', KEYS[id]);
  }
  keysEl.addEventListener('pointerdown', function(e) {
    var b = e.target.closest && e.target.closest('button');
    if (!b || b.hidden) return;
    e.preventDefault();  // the keyboard stays with the picture
    release(e.pointerId);
    canvas.focus({ preventScroll: true });
    held[e.pointerId] = b.dataset.key;
    b.classList.add('down');
    keyEvent('keydown', KEYS[b.dataset.key]);
  });
  ['pointerup', 'pointercancel'].forEach(function(type) {
    document.addEventListener(type, function(e) { release(e.pointerId); }, true);
  });
  // A button pressed without a pointer (a keyboard of its own, a screen
  // reader). A tap on a key is not a click on the picture.
  keysEl.addEventListener('click', function(e) {
    e.stopPropagation();
    var b = e.target.closest && e.target.closest('button');
    if (!b || e.detail !== 0) return;
    canvas.focus({ preventScroll: true });
    keyEvent('keydown', KEYS[b.dataset.key]);
    keyEvent('keyup', KEYS[b.dataset.key]);
  });

  // ---- The drag: mouse motion in play ----
  var drag = null;  // { id, x, y, fx, fy }: the finger and the fractions not yet sent
  function onStage(e) {
    return !(e.target.closest && e.target.closest('button'));
  }
  stage.addEventListener('touchstart', function(e) {
    turnOn();
    if (!onStage(e)) return;
    e.preventDefault();  // no scroll, no zoom, no mouse events made from the touch
    canvas.focus({ preventScroll: true });
    if (drag) return;  // one finger drags; the others do nothing
    var t = e.changedTouches[0];
    drag = { id: t.identifier, x: t.clientX, y: t.clientY, fx: 0, fy: 0 };
  }, { passive: false });
  stage.addEventListener('touchmove', function(e) {
    if (onStage(e)) e.preventDefault();
    if (!drag) return;
    for (var i = 0; i < e.changedTouches.length; ++i) {
      var t = e.changedTouches[i];
      if (t.identifier !== drag.id) continue;
      var fx = drag.fx + t.clientX - drag.x, fy = drag.fy + t.clientY - drag.y;
      drag.x = t.clientX;
      drag.y = t.clientY;
      var dx = Math.trunc(fx), dy = Math.trunc(fy);
      drag.fx = fx - dx;
      drag.fy = fy - dy;
      var t = state();
      if ((dx || dy) && t.playing && t.page) window.Module._torvel_page_dragged(t.page, dx, dy);
    }
  }, { passive: false });
  function endTouch(e) {
    if (!drag) return;
    for (var i = 0; i < e.changedTouches.length; ++i)
      if (e.changedTouches[i].identifier === drag.id) drag = null;
  }
  stage.addEventListener('touchend', endTouch);
  stage.addEventListener('touchcancel', endTouch);
  // A long press is a held key or a slow drag, not a menu.
  keysEl.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  stage.addEventListener('contextmenu', function(e) {
    if (on && (drag || e.pointerType === 'touch')) e.preventDefault();
  });
  // A touch anywhere turns the page to touch (a touch screen with a fine
  // primary pointer, a laptop's).
  document.addEventListener('touchstart', turnOn, { passive: true, capture: true });

  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) turnOn();
  else show();
})();
