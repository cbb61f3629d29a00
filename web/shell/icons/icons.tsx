import { motion, type Variants } from "motion/react";
import { createAnimatedIcon, type IconControls, type IconRun } from "./animated-icon.tsx";

// The drawings are the icon set's glyphs of the same meaning, split into the parts that move.

const drawIn = (delay = 0, duration = 0.4, fromScale?: number): Variants => ({
  normal: { pathLength: 1, opacity: 1, scale: 1, transition: { duration: 0.2 } },
  animate: {
    pathLength: [0, 1],
    opacity: [0, 1],
    scale: fromScale === undefined ? 1 : [fromScale, 1],
    transition: { delay, duration },
  },
});

const swing: Variants = {
  normal: { rotate: 0 },
  animate: { rotate: [0, -10, 10, -10, 0], transition: { duration: 0.5 } },
};

export const UserIcon = createAnimatedIcon({
  name: "UserIcon",
  draw: (c) => (
    <>
      <motion.circle cx="12" cy="7" r="4" variants={drawIn(0, 0.4, 0.5)} initial="normal" animate={c} />
      <motion.path
        d="M19 21v-2a4 4 0 0 0-4-4H9a4 4 0 0 0-4 4v2"
        variants={drawIn(0.2, 0.4)}
        initial="normal"
        animate={c}
      />
    </>
  ),
});

export const IdCardIcon = createAnimatedIcon({
  name: "IdCardIcon",
  draw: (c) => (
    <>
      <rect x="2" y="5" width="20" height="14" rx="2" />
      <motion.path d="M13 19a4 4 0 0 0-8 0" variants={drawIn(0, 0.3)} initial="normal" animate={c} />
      <motion.circle cx="9" cy="12" r="3" variants={drawIn(0.1, 0.3)} initial="normal" animate={c} />
      <motion.path d="M16 10h2" variants={drawIn(0.2, 0.3)} initial="normal" animate={c} />
      <motion.path d="M16 14h2" variants={drawIn(0.2, 0.3)} initial="normal" animate={c} />
    </>
  ),
});

export const HeartIcon = createAnimatedIcon({
  name: "HeartIcon",
  draw: (c) => (
    <motion.path
      d="M2 9.5a5.5 5.5 0 0 1 9.591-3.676.56.56 0 0 0 .818 0A5.49 5.49 0 0 1 22 9.5c0 2.29-1.5 4-3 5.5l-5.492 5.313a2 2 0 0 1-3 .019L5 15c-1.5-1.5-3-3.2-3-5.5"
      variants={{
        normal: { scale: 1 },
        animate: { scale: [1, 1.08, 1], transition: { duration: 0.45, repeat: 2 } },
      }}
      initial="normal"
      animate={c}
    />
  ),
});

export const MicIcon = createAnimatedIcon({
  name: "MicIcon",
  overflow: true,
  draw: (c) => (
    <>
      <path d="M12 19v3" />
      <path d="M19 10v2a7 7 0 0 1-14 0v-2" />
      <motion.rect
        x="9"
        y="2"
        width="6"
        height="13"
        rx="3"
        variants={{ normal: { y: 0 }, animate: { y: [0, -3, 0, -2, 0], transition: { duration: 0.6 } } }}
        initial="normal"
        animate={c}
      />
    </>
  ),
});

const KEYBOARD_KEYS = [
  "M6 8h.01",
  "M10 8h.01",
  "M14 8h.01",
  "M18 8h.01",
  "M8 12h.01",
  "M12 12h.01",
  "M16 12h.01",
  "M7 16h10",
];

// The delays are drawn anew on every start, so the variants read them from the run when they play.
const keyBlink = (run: IconRun): Variants => ({
  normal: { opacity: 1, transition: { duration: 0 } },
  animate: (i: number) => ({
    opacity: [1, 0.2, 1],
    transition: { duration: 1.5, delay: run.delays[i] ?? 0 },
  }),
  reverse: (i: number) => ({
    opacity: [1, 0.2, 1],
    transition: { duration: 1.5, delay: run.delays[KEYBOARD_KEYS.length - 1 - i] ?? 0 },
  }),
});

export const KeyboardIcon = createAnimatedIcon({
  name: "KeyboardIcon",
  draw: (c, run) => (
    <>
      <rect width="20" height="16" x="2" y="4" rx="2" />
      {KEYBOARD_KEYS.map((d, i) => (
        <motion.path key={d} d={d} custom={i} variants={keyBlink(run)} initial="normal" animate={c} />
      ))}
    </>
  ),
  async start(c, run) {
    run.delays = KEYBOARD_KEYS.map((_, i) => Math.random() * 0.2 * i);
    run.running = true;
    await c.start("animate");
    if (run.running) await c.start("reverse");
    run.running = false;
  },
  stop(c, run) {
    run.running = false;
    c.stop();
    c.set("normal");
  },
});

const PALETTE_DOTS: [string, string][] = [
  ["13.5", "6.5"],
  ["17.5", "10.5"],
  ["8.5", "7.5"],
  ["6.5", "12.5"],
];

export const PaletteIcon = createAnimatedIcon({
  name: "PaletteIcon",
  draw: (c) => (
    <>
      <motion.path
        d="M12 22a1 1 0 0 1 0-20 10 9 0 0 1 10 9 5 5 0 0 1-5 5h-2.25a1.75 1.75 0 0 0-1.4 2.8l.3.4a1.75 1.75 0 0 1-1.4 2.8z"
        pathLength={70}
        strokeDasharray="70 70"
        variants={{
          normal: { strokeDashoffset: 0 },
          animate: { strokeDashoffset: [70, 0], transition: { duration: 0.45, ease: [0.65, 0, 0.35, 1] } },
        }}
        initial="normal"
        animate={c}
      />
      {PALETTE_DOTS.map(([cx, cy], i) => (
        <motion.circle
          key={cx}
          cx={cx}
          cy={cy}
          r=".5"
          fill="currentColor"
          custom={i}
          variants={{
            normal: { scale: 1 },
            animate: (n: number) => ({
              scale: [0, 1],
              transition: { type: "spring", stiffness: 300, damping: 10, delay: 0.45 + n * 0.08 },
            }),
          }}
          initial="normal"
          animate={c}
        />
      ))}
    </>
  ),
  async start(c, run) {
    if (run.running) return;
    run.running = true;
    await c.start("animate");
    run.running = false;
  },
  stop() {
    // the drawing finishes on its own; leaving early does not cut it short
  },
});

export const BellIcon = createAnimatedIcon({
  name: "BellIcon",
  draw: (c) => (
    <motion.g variants={swing} initial="normal" animate={c} style={{ originX: "50%", originY: "10%" }}>
      <path d="M10.268 21a2 2 0 0 0 3.464 0" />
      <path d="M3.262 15.326A1 1 0 0 0 4 17h16a1 1 0 0 0 .74-1.673C19.41 13.956 18 12.499 18 8A6 6 0 0 0 6 8c0 4.499-1.411 5.956-2.738 7.326" />
    </motion.g>
  ),
});

const SPARKLE_SMALL = ["M20 2v4", "M22 4h-4"];

export const SparklesIcon = createAnimatedIcon({
  name: "SparklesIcon",
  draw: (c) => (
    <>
      <motion.path
        d="M11.017 2.814a1 1 0 0 1 1.966 0l1.051 5.558a2 2 0 0 0 1.594 1.594l5.558 1.051a1 1 0 0 1 0 1.966l-5.558 1.051a2 2 0 0 0-1.594 1.594l-1.051 5.558a1 1 0 0 1-1.966 0l-1.051-5.558a2 2 0 0 0-1.594-1.594l-5.558-1.051a1 1 0 0 1 0-1.966l5.558-1.051a2 2 0 0 0 1.594-1.594z"
        fill="currentColor"
        variants={{
          normal: { fillOpacity: 0, y: 0 },
          animate: { fillOpacity: 1, y: [0, -1, 0], transition: { duration: 1 } },
        }}
        initial="normal"
        animate={c}
      />
      {SPARKLE_SMALL.map((d) => (
        <motion.path
          key={d}
          d={d}
          variants={{
            normal: { opacity: 1 },
            animate: { opacity: [1, 0, 1, 0, 1], transition: { delay: 1, duration: 2 } },
          }}
          initial="normal"
          animate={c}
        />
      ))}
      <motion.circle
        cx="4"
        cy="20"
        r="2"
        variants={{
          normal: { opacity: 1 },
          animate: { opacity: [1, 0, 1, 0, 1], transition: { delay: 1, duration: 2 } },
        }}
        initial="normal"
        animate={c}
      />
    </>
  ),
  stop(c) {
    c.stop();
    c.set("normal");
  },
});

export const CircleHelpIcon = createAnimatedIcon({
  name: "CircleHelpIcon",
  draw: (c) => (
    <>
      <circle cx="12" cy="12" r="10" />
      <motion.g variants={swing} initial="normal" animate={c}>
        <path d="M9 9.5a3 2.5 0 0 1 6 0c0 2-2 2-3 3.5" />
        <path d="M12 17h.01" />
      </motion.g>
    </>
  ),
});

export const LogoutIcon = createAnimatedIcon({
  name: "LogoutIcon",
  overflow: true,
  draw: (c) => (
    <>
      <path d="M9 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4" />
      <motion.g
        variants={{ normal: { x: 0 }, animate: { x: [0, -3, 2], transition: { duration: 0.4 } } }}
        initial="normal"
        animate={c}
      >
        <path d="m16 17 5-5-5-5" />
        <path d="M21 12H9" />
      </motion.g>
    </>
  ),
});

export const SearchIcon = createAnimatedIcon({
  name: "SearchIcon",
  overflow: true,
  draw: (c) => (
    <motion.g
      variants={{
        normal: { x: 0, y: 0 },
        animate: { x: [0, 0, -3, 0], y: [0, -4, 0, 0], transition: { duration: 1 } },
      }}
      initial="normal"
      animate={c}
    >
      <path d="m21 21-4.34-4.34" />
      <circle cx="11" cy="11" r="8" />
    </motion.g>
  ),
});

export const XIcon = createAnimatedIcon({
  name: "XIcon",
  draw: (c) => (
    <>
      <motion.path d="M18 6 6 18" variants={drawIn(0, 0.3)} initial="normal" animate={c} />
      <motion.path d="m6 6 12 12" variants={drawIn(0.2, 0.3)} initial="normal" animate={c} />
    </>
  ),
});

export const ShieldCheckIcon = createAnimatedIcon({
  name: "ShieldCheckIcon",
  draw: (c) => (
    <>
      <path d="M20 13c0 5-3.5 7.5-7.66 8.95a1 1 0 0 1-.67-.01C7.5 20.5 4 18 4 13V6a1 1 0 0 1 1-1c2 0 4.5-1.2 6.24-2.72a1.17 1.17 0 0 1 1.52 0C14.51 3.81 17 5 19 5a1 1 0 0 1 1 1z" />
      <motion.path d="m9 12 2 2 4-4" variants={drawIn(0, 0.4, 0.5)} initial="normal" animate={c} />
    </>
  ),
});

export const UsersIcon = createAnimatedIcon({
  name: "UsersIcon",
  overflow: true,
  draw: (c) => (
    <>
      <path d="M16 21v-2a4 4 0 0 0-4-4H6a4 4 0 0 0-4 4v2" />
      <circle cx="9" cy="7" r="4" />
      <motion.g
        variants={{
          normal: { x: 0 },
          animate: { x: [-6, 0], transition: { type: "spring", stiffness: 200, damping: 13, delay: 0.1 } },
        }}
        initial="normal"
        animate={c}
      >
        <path d="M22 21v-2a4 4 0 0 0-3-3.87" />
        <path d="M16 3.128a4 4 0 0 1 0 7.744" />
      </motion.g>
    </>
  ),
});

export const BanIcon = createAnimatedIcon({
  name: "BanIcon",
  draw: (c) => (
    <>
      <motion.circle cx="12" cy="12" r="10" variants={drawIn(0, 0.4)} initial="normal" animate={c} />
      <motion.path d="M4.929 4.929 19.07 19.071" variants={drawIn(0.5, 0.4)} initial="normal" animate={c} />
    </>
  ),
});

const binSpring = { type: "spring", stiffness: 500, damping: 30 } as const;
const shift = (dy: number): Variants => ({
  normal: { y: 0, transition: binSpring },
  animate: { y: dy, transition: binSpring },
});

export const DeleteIcon = createAnimatedIcon({
  name: "DeleteIcon",
  overflow: true,
  draw: (c) => (
    <>
      <motion.path
        d="M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2"
        variants={shift(-1.1)}
        initial="normal"
        animate={c}
      />
      <motion.path d="M3 6h18" variants={shift(-1.1)} initial="normal" animate={c} />
      <motion.path
        d="M19 6v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V6"
        variants={shift(1)}
        initial="normal"
        animate={c}
      />
      <motion.path d="M10 11v6" variants={shift(0.5)} initial="normal" animate={c} />
      <motion.path d="M14 11v6" variants={shift(0.5)} initial="normal" animate={c} />
    </>
  ),
});

const slideIn = (axis: "x" | "y", from: number, delay: number): Variants =>
  axis === "x"
    ? {
        normal: { x: 0, opacity: 1 },
        animate: { x: [from, 0], opacity: [0, 1], transition: { delay, duration: 0.5 } },
      }
    : {
        normal: { y: 0, opacity: 1 },
        animate: { y: [from, 0], opacity: [0, 1], transition: { delay, duration: 0.5 } },
      };

export const LayoutPanelTopIcon = createAnimatedIcon({
  name: "LayoutPanelTopIcon",
  overflow: true,
  draw: (c) => (
    <>
      <motion.rect
        width="18"
        height="7"
        x="3"
        y="3"
        rx="1"
        variants={slideIn("y", -5, 0)}
        initial="normal"
        animate={c}
      />
      <motion.rect
        width="7"
        height="7"
        x="3"
        y="14"
        rx="1"
        variants={slideIn("x", -10, 0.3)}
        initial="normal"
        animate={c}
      />
      <motion.rect
        width="7"
        height="7"
        x="14"
        y="14"
        rx="1"
        variants={slideIn("x", 10, 0.4)}
        initial="normal"
        animate={c}
      />
    </>
  ),
});

/** Every animated icon, in the order the gallery shows them. */
export const ANIMATED_ICONS = {
  UserIcon,
  IdCardIcon,
  HeartIcon,
  MicIcon,
  KeyboardIcon,
  PaletteIcon,
  BellIcon,
  SparklesIcon,
  CircleHelpIcon,
  LogoutIcon,
  SearchIcon,
  XIcon,
  ShieldCheckIcon,
  UsersIcon,
  BanIcon,
  DeleteIcon,
  LayoutPanelTopIcon,
};

export type { IconControls };
