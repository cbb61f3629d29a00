// The list's scroll rules as plain arithmetic, so the view only measures and applies.

export const LOAD_OLDER_WITHIN_PX = 400;
export const STICK_WITHIN_PX = 48;
export const SHOW_NEWER_BEYOND_PX = 320;
export const FILL_SLACK_PX = 40;

export interface ScrollMeasure {
  top: number;
  height: number;
  client: number;
}

export interface ScrollVerdict {
  loadOlder: boolean;
  stick: boolean;
  showNewer: boolean;
}

export function onScrollVerdict(m: ScrollMeasure, lastTop: number, stick: boolean): ScrollVerdict {
  const fromBottom = m.height - m.top - m.client;
  const scrolledUp = m.top < lastTop - 1;
  const nextStick = fromBottom <= STICK_WITHIN_PX ? true : scrolledUp ? false : stick;
  return {
    loadOlder: m.top < LOAD_OLDER_WITHIN_PX,
    stick: nextStick,
    showNewer: !nextStick && fromBottom > SHOW_NEWER_BEYOND_PX,
  };
}
