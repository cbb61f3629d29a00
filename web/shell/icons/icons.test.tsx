import { createRef, createElement, type ComponentType } from "react";
import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  Ban,
  Bell,
  CircleQuestionMark,
  Heart,
  IdCard,
  Keyboard,
  LayoutPanelTop,
  LogOut,
  Mic,
  Palette,
  Search,
  ShieldCheck,
  Sparkles,
  Trash,
  User,
  Users,
  X,
} from "lucide-react";
import type { AnimatedIconHandle } from "./animated-icon.tsx";
import { ANIMATED_ICONS, SearchIcon } from "./icons.tsx";

const GLYPHS: Record<keyof typeof ANIMATED_ICONS, ComponentType> = {
  UserIcon: User,
  IdCardIcon: IdCard,
  HeartIcon: Heart,
  MicIcon: Mic,
  KeyboardIcon: Keyboard,
  PaletteIcon: Palette,
  BellIcon: Bell,
  SparklesIcon: Sparkles,
  CircleHelpIcon: CircleQuestionMark,
  LogoutIcon: LogOut,
  SearchIcon: Search,
  XIcon: X,
  ShieldCheckIcon: ShieldCheck,
  UsersIcon: Users,
  BanIcon: Ban,
  DeleteIcon: Trash,
  LayoutPanelTopIcon: LayoutPanelTop,
};

afterEach(cleanup);

const GEOMETRY = ["d", "cx", "cy", "r", "x", "y", "width", "height", "rx"];

/** The shapes of a drawing, ignoring grouping and animation attributes. */
function shapesOf(svg: SVGSVGElement): string[] {
  return [...svg.querySelectorAll("path, circle, rect")]
    .map((shape) => {
      const numbers = GEOMETRY.filter((name) => shape.hasAttribute(name)).map((name) => {
        const value = shape.getAttribute(name)!;
        return `${name}=${name === "d" ? value : Number(value)}`;
      });
      return `${shape.tagName.toLowerCase()} ${numbers.join(" ")}`;
    })
    .sort();
}

describe("animated icons", () => {
  it("are the seventeen glyphs of the icon set, drawn at their size", () => {
    expect(Object.keys(ANIMATED_ICONS)).toHaveLength(17);
    for (const [name, Icon] of Object.entries(ANIMATED_ICONS)) {
      const mine = render(<Icon size={20} />);
      const glyph = render(createElement(GLYPHS[name as keyof typeof GLYPHS]));
      const svg = mine.container.querySelector("svg")!;
      expect(svg.getAttribute("width"), name).toBe("20");
      expect(shapesOf(svg), name).toEqual(shapesOf(glyph.container.querySelector("svg")!));
      mine.unmount();
      glyph.unmount();
    }
  });

  it("plays on its own hover when no parent holds the handle", () => {
    const onEnter = vi.fn();
    const { container } = render(<SearchIcon onMouseEnter={onEnter} className="ico" />);
    const wrapper = container.firstElementChild as HTMLElement;
    expect(wrapper.className).toBe("ico");
    fireEvent.mouseEnter(wrapper);
    expect(wrapper.dataset.state).toBe("animate");
    expect(onEnter).toHaveBeenCalledTimes(1);
    fireEvent.mouseLeave(wrapper);
    expect(wrapper.dataset.state).toBe("normal");
  });

  it("ignores its own hover once a parent took the handle, and plays when the parent says so", () => {
    const handle = createRef<AnimatedIconHandle>();
    const onEnter = vi.fn();
    const onLeave = vi.fn();
    const { container } = render(<SearchIcon ref={handle} onMouseEnter={onEnter} onMouseLeave={onLeave} />);
    const wrapper = container.firstElementChild as HTMLElement;
    fireEvent.mouseEnter(wrapper);
    expect(wrapper.dataset.state).toBe("normal");
    expect(onEnter).toHaveBeenCalledTimes(1);
    handle.current!.startAnimation();
    expect(wrapper.dataset.state).toBe("animate");
    fireEvent.mouseLeave(wrapper);
    expect(onLeave).toHaveBeenCalledTimes(1);
    expect(wrapper.dataset.state).toBe("animate");
    handle.current!.stopAnimation();
    expect(wrapper.dataset.state).toBe("normal");
  });
});
