// The page's steering: the keys held while the page has the focus, a drag on the flight and a
// gamepad, read into one SteerKey mask (display/display.h, its bits put in by tools/web.sh) and
// three analog axes, each from -1 to 1: turn (right), climb (up) and look (up). The module turns
// them into controls at each frame; the page passes them on only when they change.
'use strict';

const flyoverSteer = (() => {
  const kLeft = 1 << @KEY_LEFT@;
  const kRight = 1 << @KEY_RIGHT@;
  const kClimb = 1 << @KEY_CLIMB@;
  const kDive = 1 << @KEY_DIVE@;
  const kLookUp = 1 << @KEY_LOOKUP@;
  const kLookDown = 1 << @KEY_LOOKDOWN@;
  const kFaster = 1 << @KEY_FASTER@;
  const kSlower = 1 << @KEY_SLOWER@;
  const kAutomatic = 1 << @KEY_AUTOMATIC@;
  // The keys as the window's: arrows or WASD, Page Up and Down or E and Q, + and -, Space.
  const kKeys = new Map([
    ['ArrowLeft', kLeft], ['a', kLeft], ['ArrowRight', kRight], ['d', kRight],
    ['ArrowUp', kClimb], ['w', kClimb], ['ArrowDown', kDive], ['s', kDive],
    ['PageUp', kLookUp], ['e', kLookUp], ['PageDown', kLookDown], ['q', kLookDown],
    ['+', kFaster], ['-', kSlower], [' ', kAutomatic],
  ]);
  // A drag this far (CSS pixels) is a drag, not a tap; half the flight's side is a full one.
  const kDragLeast = 6;
  // Standard gamepad mapping: left stick turn and climb, right stick look, the right trigger or
  // shoulder faster, the left one slower, Start back to the automatic flight.
  const kPadButtons = [[7, kFaster], [5, kFaster], [6, kSlower], [4, kSlower], [9, kAutomatic]];
  const clamp = (value) => Math.max(-1, Math.min(1, value));

  // Steering from the page's keys and `canvas`, passed to `send(keys, axes)` when it changes.
  function create(canvas, send) {
    const held = new Map();  // KeyboardEvent.code to its bit, so a key's release is its own
    const drag = { id: null, x: 0, y: 0, turn: 0, climb: 0, moved: false };
    let pad = { keys: 0, axes: [0, 0, 0] };
    let padsSeen = false;
    let last = { keys: 0, axes: [0, 0, 0] };

    function update() {
      let keys = pad.keys;
      for (const bit of held.values()) {
        keys |= bit;
      }
      const axes = [clamp(drag.turn + pad.axes[0]), clamp(drag.climb + pad.axes[1]), pad.axes[2]];
      if (keys !== last.keys || axes.some((value, i) => value !== last.axes[i])) {
        last = { keys, axes };
        send(keys, axes);
      }
    }

    // Form controls keep their keys, and a focused button, summary or link its Space, which
    // presses it; modified keys are the browser's.
    const steerable = (event, bit) => !event.ctrlKey && !event.metaKey && !event.altKey &&
        !['INPUT', 'SELECT', 'TEXTAREA'].includes(event.target.tagName) &&
        !(bit === kAutomatic && event.target.closest?.('button, summary, a[href]'));
    window.addEventListener('keydown', (event) => {
      const bit = kKeys.get(event.key.length === 1 ? event.key.toLowerCase() : event.key);
      if (bit && steerable(event, bit)) {
        event.preventDefault();
        held.set(event.code, bit);
        update();
      }
    });
    window.addEventListener('keyup', (event) => {
      if (held.delete(event.code)) {
        event.preventDefault();
        update();
      }
    });
    // A key released while the page had no focus sends no keyup.
    window.addEventListener('blur', () => {
      held.clear();
      update();
    });

    canvas.addEventListener('pointerdown', (event) => {
      drag.id = event.pointerId;
      [drag.x, drag.y, drag.moved] = [event.clientX, event.clientY, false];
      canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener('pointermove', (event) => {
      if (event.pointerId !== drag.id) {
        return;
      }
      const [dx, dy] = [event.clientX - drag.x, event.clientY - drag.y];
      drag.moved ||= Math.hypot(dx, dy) >= kDragLeast;
      if (drag.moved) {
        const half = canvas.getBoundingClientRect().width / 2;
        [drag.turn, drag.climb] = [clamp(dx / half), clamp(-dy / half)];
        update();
      }
    });
    const release = (event) => {
      if (event.pointerId === drag.id) {
        [drag.id, drag.turn, drag.climb] = [null, 0, 0];
        update();
      }
    };
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);
    window.addEventListener('gamepadconnected', () => {
      padsSeen = true;
    });

    return {
      // Whether the last press on the flight was a drag, which is not also a tap.
      dragged: () => drag.moved,
      // Reads the first gamepad, once a frame; nothing while none has been connected.
      pollGamepad() {
        if (!padsSeen || !navigator.getGamepads) {
          return;
        }
        const found = [...navigator.getGamepads()].find((p) => p && p.connected);
        pad = { keys: 0, axes: [0, 0, 0] };
        if (found) {
          const axis = (i) => clamp(found.axes[i] || 0);
          pad.axes = [axis(0), -axis(1), -axis(3)];
          for (const [button, bit] of kPadButtons) {
            pad.keys |= found.buttons[button]?.pressed ? bit : 0;
          }
        }
        update();
      },
    };
  }

  return { create };
})();
