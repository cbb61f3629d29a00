// Answers that are asked for once per key for the whole page: a failure is remembered as "nothing".
import { useEffect, useState } from "react";

export interface PageCache<T> {
  get(key: string): Promise<T | null>;
  peek(key: string): T | null | undefined;
}

export function pageCache<T>(load: (key: string) => Promise<T | null>): PageCache<T> {
  const asked = new Map<string, Promise<T | null>>();
  const settled = new Map<string, T | null>();
  return {
    get(key) {
      let answer = asked.get(key);
      if (!answer) {
        answer = load(key).catch(() => null);
        asked.set(key, answer);
        void answer.then((value) => settled.set(key, value));
      }
      return answer;
    },
    peek: (key) => settled.get(key),
  };
}

export type Cached<T> = { state: "loading" } | { state: "done"; value: T | null };

export function useCached<T>(cache: PageCache<T>, key: string): Cached<T> {
  const [result, setResult] = useState<{ key: string; value: T | null } | null>(() => {
    const known = cache.peek(key);
    return known === undefined ? null : { key, value: known };
  });
  useEffect(() => {
    let live = true;
    void cache.get(key).then((value) => {
      if (live) setResult({ key, value });
    });
    return () => {
      live = false;
    };
  }, [cache, key]);
  return result && result.key === key ? { state: "done", value: result.value } : { state: "loading" };
}
