import {
  useImperativeHandle,
  useRef,
  type HTMLAttributes,
  type MouseEvent,
  type ReactNode,
  type Ref,
} from "react";
import { useAnimationControls } from "motion/react";

export interface AnimatedIconHandle {
  startAnimation(): void;
  stopAnimation(): void;
}

export interface AnimatedIconProps extends HTMLAttributes<HTMLDivElement> {
  size?: number;
  /** A parent that takes the handle plays the icon itself; the icon then ignores its own hover. */
  ref?: Ref<AnimatedIconHandle>;
}

export type IconControls = ReturnType<typeof useAnimationControls>;

/** Per-instance scratch state of an icon's animation (whether it runs, its random delays). */
export interface IconRun {
  running: boolean;
  delays: number[];
}

export interface AnimatedIconSpec {
  name: string;
  draw(controls: IconControls, run: IconRun): ReactNode;
  start?(controls: IconControls, run: IconRun): void | Promise<void>;
  stop?(controls: IconControls, run: IconRun): void;
  /** The drawing may move outside its 24 x 24 box. */
  overflow?: boolean;
}

const defaultStart = (controls: IconControls) => void controls.start("animate");
const defaultStop = (controls: IconControls) => void controls.start("normal");

export function createAnimatedIcon(spec: AnimatedIconSpec) {
  function AnimatedIcon({
    size = 28,
    className,
    onMouseEnter,
    onMouseLeave,
    ref,
    ...rest
  }: AnimatedIconProps) {
    const controls = useAnimationControls();
    const run = useRef<IconRun>({ running: false, delays: [] }).current;
    const wrapper = useRef<HTMLDivElement>(null);
    const controlled = ref !== undefined && ref !== null;

    const setState = (state: "animate" | "normal") => wrapper.current?.setAttribute("data-state", state);
    const start = () => {
      setState("animate");
      void (spec.start ?? defaultStart)(controls, run);
    };
    const stop = () => {
      setState("normal");
      (spec.stop ?? defaultStop)(controls, run);
    };
    useImperativeHandle(ref, () => ({ startAnimation: start, stopAnimation: stop }));

    return (
      <div
        ref={wrapper}
        className={className}
        data-icon={spec.name}
        data-state="normal"
        onMouseEnter={(event: MouseEvent<HTMLDivElement>) => {
          if (!controlled) start();
          onMouseEnter?.(event);
        }}
        onMouseLeave={(event: MouseEvent<HTMLDivElement>) => {
          if (!controlled) stop();
          onMouseLeave?.(event);
        }}
        {...rest}
      >
        <svg
          xmlns="http://www.w3.org/2000/svg"
          width={size}
          height={size}
          viewBox="0 0 24 24"
          fill="none"
          stroke="currentColor"
          strokeWidth={2}
          strokeLinecap="round"
          strokeLinejoin="round"
          style={spec.overflow ? { overflow: "visible" } : undefined}
        >
          {spec.draw(controls, run)}
        </svg>
      </div>
    );
  }
  AnimatedIcon.displayName = spec.name;
  return AnimatedIcon;
}
